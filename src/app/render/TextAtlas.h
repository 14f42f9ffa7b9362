#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Result.h"

namespace bf {

// A font baked once into a single-channel signed-distance atlas, so that one texture serves every
// text size on screen and in the world, with crisp edges and cheap outlines at any scale. CPU only:
// the renderer uploads Pixels() and draws the quads that Layout() returns.
class TextAtlas {
public:
    struct Quad {
        glm::vec2 min{0.0f};    // layout units (pixels at the requested size), y up
        glm::vec2 max{0.0f};
        glm::vec2 uvMin{0.0f};  // atlas coordinates, v down the atlas rows
        glm::vec2 uvMax{0.0f};
    };

    // bakePixelHeight is the font size the distances are computed at; 48 suits 12 to 200 px text.
    Result<void> Load(const std::string& fontPath, float bakePixelHeight);
    // The baked atlas as a file that LoadBaked reads back: a header that names the font (its size and
    // a hash of its bytes) and the baking parameters, then the atlas, with a checksum over all of it.
    Result<void> Save(const std::string& atlasPath) const;
    // The atlas of a file Save wrote, if it was baked from this very font with these parameters by
    // this version of the baker and arrives whole. A file that is missing, truncated, damaged or stale
    // is refused with the reason, leaving nothing loaded.
    Result<void> LoadBaked(const std::string& atlasPath, const std::string& fontPath, float bakePixelHeight);
    // LoadBaked, or when the file is refused, Load, which bakes the atlas again: whyBaked (may be null)
    // gets the file's fault, or stays empty when the file served.
    Result<void> LoadBakedOrBake(const std::string& atlasPath, const std::string& fontPath, float bakePixelHeight,
                                 std::string* whyBaked);
    bool IsLoaded() const { return !pixels.empty(); }

    // Lays out UTF-8 text at fontSize: each line aligned at x = 0 by alignment (0 left, 0.5 centre,
    // 1 right), and the block centred vertically on y = 0 (a single line's capitals span
    // -capHeight/2..capHeight/2). Characters the font lacks show as '?'.
    std::vector<Quad> Layout(const std::string& text, float fontSize, float alignment) const;
    // The same quads, appended to `out`: with a list kept from frame to frame, nothing is allocated.
    void AppendLayout(const std::string& text, float fontSize, float alignment, std::vector<Quad>* out) const;
    // Width of the widest line and height of the block, at fontSize.
    glm::vec2 Measure(const std::string& text, float fontSize) const;

    int Width() const { return width; }
    int Height() const { return height; }
    const std::vector<uint8_t>& Pixels() const { return pixels; }
    // How far, in atlas pixels, a distance of 0.5 (the edge) reaches to 0 outside: the spread of the field.
    float SpreadPixels() const { return static_cast<float>(kPaddingPixels); }
    float BakePixelHeight() const { return bakeHeight; }
    bool HasGlyph(uint32_t codepoint) const { return glyphs.count(codepoint) != 0; }

    static std::vector<uint32_t> DecodeUtf8(const std::string& text);
    // The codepoint that starts at byte i (U+FFFD for a broken sequence), and where the next one starts.
    static size_t DecodeNext(const std::string& text, size_t i, uint32_t* codepoint);

private:
    struct Glyph {
        glm::vec2 uvMin{0.0f}, uvMax{0.0f};
        glm::vec2 offset{0.0f};  // bake pixels from the pen position to the quad's bottom left, y up
        glm::vec2 size{0.0f};    // bake pixels
        float advance = 0.0f;    // bake pixels
    };
    static constexpr int kPaddingPixels = 6;
    // Raised whenever the baking or the file's layout changes, so that older files read as stale.
    static constexpr uint32_t kFileFormat = 1;

    struct FontIdentity {
        uint64_t bytes = 0;
        uint64_t hash = 0;
        bool operator==(const FontIdentity&) const = default;
    };
    static FontIdentity IdentityOf(const std::vector<unsigned char>& fontData);
    void Clear();

    const Glyph& Find(uint32_t codepoint) const;
    float Kerning(uint32_t a, uint32_t b) const;

    std::vector<uint8_t> pixels;
    int width = 0;
    int height = 0;
    float bakeHeight = 0.0f;
    float lineHeight = 0.0f;  // bake pixels
    float capHeight = 0.0f;   // bake pixels
    FontIdentity fontIdentity;  // of the file the atlas was baked from
    std::unordered_map<uint32_t, Glyph> glyphs;
    std::unordered_map<uint64_t, float> kerning;  // bake pixels, keyed by the pair
};

}  // namespace bf
