/*
 * Turns a font into a distance-field atlas, stores that atlas as a file, and places text as quads
 * cut from it. Baking and reading a file both fill the same glyph map, kerning map, metrics and
 * pixels. The pixels double as the loaded flag, so text calls give nothing until one of the two
 * has succeeded. Everything in the maps is measured in pixels at the bake height, and layout and
 * measuring scale it by font size over bake height. Both decode UTF-8 one codepoint at a time and
 * fall back to '?', which is why neither way of loading accepts an atlas without it.
 */
#include "app/render/TextAtlas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <type_traits>

// The library's own code is not held to our warning flags.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
#pragma GCC diagnostic pop

namespace bf {
namespace {

// The order counts as well as the content: CodepointsHash covers this list as it stands, so any
// edit here makes existing atlas files stale without raising kFileFormat.
std::vector<uint32_t> BakedCodepoints()
{
    std::vector<uint32_t> out;
    for (uint32_t c = 32; c < 127; ++c) {
        out.push_back(c);
    }
    for (uint32_t c = 160; c < 256; ++c) {
        out.push_back(c);
    }
    // Symbols a game HUD reaches for.
    for (uint32_t c : {0x2022u, 0x2026u, 0x20ACu, 0x2190u, 0x2191u, 0x2192u, 0x2193u, 0x2605u, 0x2665u, 0x2713u,
                       0x2715u, 0x00D7u, 0x2764u, 0xFFFDu}) {
        out.push_back(c);
    }
    return out;
}

// The order of the pair matters: (a, b) and (b, a) give different keys, with the left character in
// the high 32 bits.
uint64_t PairKey(uint32_t a, uint32_t b) { return (static_cast<uint64_t>(a) << 32) | b; }

// Each step is a bijection of the state for a given word, so any one changed word changes the result:
// enough to tell a damaged or another file, which is all it is for (no one forges an atlas).
uint64_t Hash(const unsigned char* p, size_t n)
{
    uint64_t h = 0x9E3779B97F4A7C15ull;
    size_t i = 0;
    // Whole 8-byte words first, through memcpy because p need not be aligned, then the remaining
    // bytes one by one. The multipliers are odd, so each multiplication modulo 2^64 can be undone
    // and loses nothing.
    for (; i + 8 <= n; i += 8) {
        uint64_t word = 0;
        std::memcpy(&word, p + i, 8);
        h = (h ^ word) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    }
    for (; i < n; ++i) {
        h = (h ^ p[i]) * 0x100000001B3ull;
    }
    // The length goes in last, so it also bears on the result.
    h = (h ^ n) * 0xC4CEB9FE1A85EC53ull;
    return h ^ (h >> 29);
}

bool ReadFile(const std::string& path, std::vector<unsigned char>* out)
{
    // Opened at the end, so that tellg gives the size. An empty file reads as success with an
    // empty vector, so callers check the length themselves. After a failed or short read, `out`
    // may hold partial data.
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) {
        return false;
    }
    const std::streamoff size = file.tellg();
    if (size < 0) {
        return false;
    }
    out->resize(static_cast<size_t>(size));
    file.seekg(0);
    file.read(reinterpret_cast<char*>(out->data()), size);
    return file.gcount() == size;
}

// The atlas file: a fixed header, the glyphs, the kerning pairs, the pixels, and a checksum of all
// that comes before it. Host byte order: the file is made and read on the same machine.
constexpr char kFileMagic[8] = {'B', 'F', 'A', 'T', 'L', 'A', 'S', '\n'};
// Bounds on what a header may claim, tested before any size is computed from it.
constexpr int kMaxAtlasSide = 8192;
constexpr uint32_t kMaxGlyphs = 65536;
constexpr uint32_t kMaxKerningPairs = 1u << 20;

// The members are ordered so that the struct has no hidden gaps: 16 bytes, three 8-byte fields,
// then eight 4-byte ones, 72 in all. `reserved` keeps the total a multiple of 8.
struct FileHeader {
    char magic[8];
    uint32_t format;
    int32_t padding;        // the distance field's spread, atlas pixels
    uint64_t fontBytes;
    uint64_t fontHash;
    uint64_t codepointsHash;  // which characters were baked
    float bakeHeight;
    int32_t width;
    int32_t height;
    float lineHeight;
    float capHeight;
    uint32_t glyphCount;
    uint32_t kerningCount;
    uint32_t reserved;
};
// The header is written and read as raw bytes, which is only defined for trivially copyable types.
static_assert(std::is_trivially_copyable_v<FileHeader>);

struct FileGlyph {
    uint32_t codepoint;
    float values[9];  // uvMin, uvMax, offset, size, advance
};
// `reserved` fills what would otherwise be unset tail padding, so all 16 bytes are defined and
// equal atlases give equal files.
struct FileKerning {
    uint64_t pair;
    float advance;
    uint32_t reserved;
};

// Covers the characters asked for, not those the font turned out to have, so it can be compared
// without opening the font.
uint64_t CodepointsHash()
{
    const std::vector<uint32_t> codepoints = BakedCodepoints();
    return Hash(reinterpret_cast<const unsigned char*>(codepoints.data()), codepoints.size() * sizeof(uint32_t));
}

// Copies the object's bytes as they lie in memory, so T must be trivially copyable and hold no
// pointers.
template <class T>
void Append(std::vector<unsigned char>* out, const T& value)
{
    const auto* p = reinterpret_cast<const unsigned char*>(&value);
    out->insert(out->end(), p, p + sizeof(T));
}

}  // namespace

// Needs i < text.size(). It moves on by at least one byte, so a loop over it ends. For the bytes
// E2 98 85, the lead gives 2, then 2 << 6 | 0x18 is 0x98, and 0x98 << 6 | 0x05 is U+2605.
size_t TextAtlas::DecodeNext(const std::string& text, size_t i, uint32_t* codepoint)
{
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    const unsigned char c = s[i];
    int extra = 0;
    uint32_t cp = 0;
    if (c < 0x80) {
        cp = c;
    } else if ((c & 0xE0) == 0xC0) {
        cp = c & 0x1F;
        extra = 1;
    } else if ((c & 0xF0) == 0xE0) {
        cp = c & 0x0F;
        extra = 2;
    } else if ((c & 0xF8) == 0xF0) {
        cp = c & 0x07;
        extra = 3;
    } else {
        *codepoint = 0xFFFD;
        return i + 1;
    }
    for (int k = 1; k <= extra; ++k) {
        // A broken sequence uses up its lead byte alone, so the character that broke it is still
        // decoded. E2 98 'A' gives U+FFFD for E2, U+FFFD again for the stray 98, then 'A'.
        if (i + k >= n || (s[i + k] & 0xC0) != 0x80) {
            *codepoint = 0xFFFD;
            return i + 1;
        }
        cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    *codepoint = cp;
    return i + extra + 1;
}

std::vector<uint32_t> TextAtlas::DecodeUtf8(const std::string& text)
{
    std::vector<uint32_t> out;
    for (size_t i = 0; i < text.size();) {
        uint32_t cp = 0;
        i = DecodeNext(text, i, &cp);
        out.push_back(cp);
    }
    return out;
}

TextAtlas::FontIdentity TextAtlas::IdentityOf(const std::vector<unsigned char>& fontData)
{
    return {fontData.size(), Hash(fontData.data(), fontData.size())};
}

// The bake height and the two metrics keep their old values. The text methods test IsLoaded before
// they use them.
void TextAtlas::Clear()
{
    pixels.clear();
    glyphs.clear();
    kerning.clear();
    width = height = 0;
    fontIdentity = {};
}

Result<void> TextAtlas::Load(const std::string& fontPath, float bakePixelHeight)
{
    // Used for failures at any stage, even after the pixels are filled, so a failed bake never
    // leaves an atlas that looks loaded.
    auto fail = [&](const std::string& message) -> Result<void> {
        Clear();
        return Error{fontPath, "", message};
    };
    std::vector<unsigned char> data;
    if (!ReadFile(fontPath, &data)) {
        return fail("cannot open the font file");
    }
    // stb_truetype keeps a pointer into `data` rather than a copy, so the vector must stay alive
    // and unchanged while `font` is in use.
    stbtt_fontinfo font;
    // stb_truetype is not told how long the buffer is, so the length test has to come before its
    // calls. Index 0 takes the first font of a collection.
    if (data.size() < 12 || stbtt_GetFontOffsetForIndex(data.data(), 0) < 0 ||
        !stbtt_InitFont(&font, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0))) {
        return fail("not a TrueType font");
    }
    fontIdentity = IdentityOf(data);
    bakeHeight = bakePixelHeight;
    const float scale = stbtt_ScaleForPixelHeight(&font, bakePixelHeight);
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&font, &ascent, &descent, &lineGap);
    // Descent is negative below the baseline, so subtracting it adds. With ascent 1900, descent
    // -500, gap 100 and a bake height of 48, the scale is 48 / 2400 = 0.02 and the line height 50.
    lineHeight = (ascent - descent + lineGap) * scale;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // The top of the 'H' box is the capital height. If there is no box, 70% of the ascent stands
    // in for it.
    capHeight = stbtt_GetCodepointBox(&font, 'H', &x0, &y0, &x1, &y1) ? y1 * scale : ascent * scale * 0.7f;

    // Distance fields per glyph, then a shelf packing into a square-ish atlas.
    struct Bitmap {
        uint32_t codepoint;
        int w, h, xoff, yoff;
        std::vector<uint8_t> pixels;
        float advance;
    };
    std::vector<Bitmap> bitmaps;
    // A byte of 128 lies on the outline and the value changes by 128 / 6, about 21.3, per pixel.
    // It thus reaches 0 six pixels outside, just where the padding ends, and 255 almost six pixels
    // inside. Changing kPaddingPixels changes this slope too.
    const float onEdge = 128.0f;
    const float distanceScale = onEdge / kPaddingPixels;
    for (uint32_t cp : BakedCodepoints()) {
        // Glyph index 0 means the font lacks the character. Skipped ones are absent from the map,
        // so Find shows '?' for them. The space is kept regardless, since text needs its advance.
        if (stbtt_FindGlyphIndex(&font, static_cast<int>(cp)) == 0 && cp != ' ') {
            continue;
        }
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&font, static_cast<int>(cp), &advance, &bearing);
        Bitmap b{cp, 0, 0, 0, 0, {}, advance * scale};
        unsigned char* sdf = stbtt_GetCodepointSDF(&font, scale, static_cast<int>(cp), kPaddingPixels,
                                                   static_cast<unsigned char>(onEdge), distanceScale, &b.w, &b.h,
                                                   &b.xoff, &b.yoff);
        if (sdf) {
            // Copied so that stb's own allocation can be freed at once.
            b.pixels.assign(sdf, sdf + b.w * b.h);
            stbtt_FreeSDF(sdf, nullptr);
        } else {
            b.w = b.h = 0;  // blank glyphs such as the space have only an advance
        }
        bitmaps.push_back(std::move(b));
    }
    if (bitmaps.empty()) {
        return fail("the font has none of the baked characters");
    }
    width = 512;
    // A trial run that only finds the size: the width doubles until all the shelves fit in a
    // square. Its placement arithmetic must stay identical to the loop that copies the pixels
    // below, or glyphs would land outside the space measured here.
    while (true) {
        int x = 1, y = 1, shelf = 0;
        bool fits = true;
        for (const Bitmap& b : bitmaps) {
            // When the row is full, a new shelf starts below the tallest bitmap of this one. The
            // extra 1s leave an empty pixel between neighbours and along the border.
            if (x + b.w + 1 > width) {
                x = 1;
                y += shelf + 1;
                shelf = 0;
            }
            x += b.w + 1;
            shelf = std::max(shelf, b.h);
            if (y + shelf + 1 > width) {
                fits = false;
                break;
            }
        }
        if (fits) {
            // The height is the next power of two that holds the used rows: y = 301 with a shelf
            // of 50 needs 353, which gives 512.
            height = 1;
            while (height < y + shelf + 2) {
                height *= 2;
            }
            break;
        }
        width *= 2;
    }
    pixels.assign(static_cast<size_t>(width) * height, 0);
    int x = 1, y = 1, shelf = 0;
    for (const Bitmap& b : bitmaps) {
        if (x + b.w + 1 > width) {
            x = 1;
            y += shelf + 1;
            shelf = 0;
        }
        for (int row = 0; row < b.h; ++row) {
            // Both buffers are row by row from the top, so a glyph's first row has the smallest v.
            std::copy_n(b.pixels.data() + row * b.w, b.w, pixels.data() + (y + row) * width + x);
        }
        // For a bitmap with yoff -35 and height 47, the bottom edge is 12 pixels below the
        // baseline, so offset.y becomes -12. The size includes the padding, so quads are larger
        // than the visible shape.
        Glyph g;
        g.uvMin = {static_cast<float>(x) / width, static_cast<float>(y) / height};
        g.uvMax = {static_cast<float>(x + b.w) / width, static_cast<float>(y + b.h) / height};
        // stb's offsets are y down from the baseline to the bitmap's top row.
        g.offset = {static_cast<float>(b.xoff), static_cast<float>(-(b.yoff + b.h))};
        g.size = {static_cast<float>(b.w), static_cast<float>(b.h)};
        g.advance = b.advance;
        glyphs[b.codepoint] = g;
        x += b.w + 1;
        shelf = std::max(shelf, b.h);
    }
    kerning.clear();
    // Pairs are looked up for printable ASCII only, 95 by 95 calls. Zero results are not stored,
    // because Kerning returns 0 for an absent pair.
    for (uint32_t a = 32; a < 127; ++a) {
        for (uint32_t b = 32; b < 127; ++b) {
            const int k = stbtt_GetCodepointKernAdvance(&font, static_cast<int>(a), static_cast<int>(b));
            if (k != 0) {
                kerning[PairKey(a, b)] = k * scale;
            }
        }
    }
    // Find falls back to this entry with at(), which would throw if it were missing.
    if (!glyphs.count('?')) {
        return fail("the font has no '?' to stand in for missing characters");
    }
    return {};
}

Result<void> TextAtlas::Save(const std::string& atlasPath) const
{
    if (!IsLoaded()) {
        return Error{atlasPath, "", "no atlas to save"};
    }
    // Zeroed first, so that `reserved` has a fixed value in the file and in the checksum.
    FileHeader header{};
    std::memcpy(header.magic, kFileMagic, sizeof kFileMagic);
    header.format = kFileFormat;
    header.padding = kPaddingPixels;
    header.fontBytes = fontIdentity.bytes;
    header.fontHash = fontIdentity.hash;
    header.codepointsHash = CodepointsHash();
    header.bakeHeight = bakeHeight;
    header.width = width;
    header.height = height;
    header.lineHeight = lineHeight;
    header.capHeight = capHeight;
    header.glyphCount = static_cast<uint32_t>(glyphs.size());
    header.kerningCount = static_cast<uint32_t>(kerning.size());
    std::vector<unsigned char> out;
    Append(&out, header);
    // In key order, so that the same atlas always makes the same file.
    std::vector<uint32_t> codepoints;
    for (const auto& [cp, g] : glyphs) {
        codepoints.push_back(cp);
    }
    std::sort(codepoints.begin(), codepoints.end());
    for (uint32_t cp : codepoints) {
        const Glyph& g = glyphs.at(cp);
        Append(&out, FileGlyph{cp, {g.uvMin.x, g.uvMin.y, g.uvMax.x, g.uvMax.y, g.offset.x, g.offset.y, g.size.x,
                                    g.size.y, g.advance}});
    }
    // Sorting a copy is needed because an unordered_map gives no dependable order.
    std::vector<std::pair<uint64_t, float>> pairs(kerning.begin(), kerning.end());
    std::sort(pairs.begin(), pairs.end());
    for (const auto& [pair, advance] : pairs) {
        Append(&out, FileKerning{pair, advance, 0});
    }
    out.insert(out.end(), pixels.begin(), pixels.end());
    // The hash is worked out before Append grows the vector, so it covers every byte except its
    // own eight.
    Append(&out, Hash(out.data(), out.size()));

    // Written aside and renamed over the old file, so that a reader never sees half a file.
    const std::string partial = atlasPath + ".partial";
    {
        // The block closes the stream before the rename.
        std::ofstream file(partial, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
        if (!file) {
            return Error{partial, "", "cannot write the atlas file"};
        }
    }
    if (std::rename(partial.c_str(), atlasPath.c_str()) != 0) {
        std::remove(partial.c_str());
        return Error{atlasPath, "", "cannot put the atlas file in place"};
    }
    return {};
}

Result<void> TextAtlas::LoadBaked(const std::string& atlasPath, const std::string& fontPath, float bakePixelHeight)
{
    Clear();
    // The maps are filled while later checks can still fail, so each refusal has to empty them
    // again.
    auto refuse = [&](const std::string& message) -> Result<void> {
        Clear();
        return Error{atlasPath, "", message};
    };
    std::vector<unsigned char> data;
    if (!ReadFile(atlasPath, &data)) {
        return refuse("cannot open the atlas file");
    }
    // The smallest length that lets the header be copied and the checksum be found at the end: 72
    // + 8 bytes.
    if (data.size() < sizeof(FileHeader) + sizeof(uint64_t)) {
        return refuse("the atlas file is truncated");
    }
    FileHeader header;
    std::memcpy(&header, data.data(), sizeof header);
    if (std::memcmp(header.magic, kFileMagic, sizeof kFileMagic) != 0) {
        return refuse("not an atlas file");
    }
    if (header.format != kFileFormat) {
        return refuse("the atlas file was made by another version of the baker");
    }
    // These limits keep the sum below from overflowing even with a 32-bit size_t: at the maximum
    // it is about 86.5 million bytes.
    if (header.width <= 0 || header.height <= 0 || header.width > kMaxAtlasSide || header.height > kMaxAtlasSide ||
        header.glyphCount == 0 || header.glyphCount > kMaxGlyphs || header.kerningCount > kMaxKerningPairs) {
        return refuse("the atlas file's header is damaged");
    }
    const size_t expected = sizeof(FileHeader) + size_t(header.glyphCount) * sizeof(FileGlyph) +
                            size_t(header.kerningCount) * sizeof(FileKerning) +
                            size_t(header.width) * size_t(header.height) + sizeof(uint64_t);
    // An exact match is what lets the loops below walk `p` through the records and pixels without
    // testing for the end.
    if (data.size() != expected) {
        return refuse(data.size() < expected ? "the atlas file is truncated" : "the atlas file is too long");
    }
    uint64_t checksum = 0;
    std::memcpy(&checksum, data.data() + data.size() - sizeof checksum, sizeof checksum);
    if (checksum != Hash(data.data(), data.size() - sizeof checksum)) {
        return refuse("the atlas file is damaged (its checksum does not match)");
    }
    std::vector<unsigned char> fontData;
    if (!ReadFile(fontPath, &fontData)) {
        return refuse("cannot open the font file " + fontPath);
    }
    // The whole font is read and hashed, but not parsed, so a file that serves saves the baking
    // and not the reading.
    if (FontIdentity{header.fontBytes, header.fontHash} != IdentityOf(fontData)) {
        return refuse("the atlas file was baked from another font than " + fontPath);
    }
    // An exact float comparison works here, since the file holds the very bits of the height that
    // was baked.
    if (header.bakeHeight != bakePixelHeight || header.padding != kPaddingPixels ||
        header.codepointsHash != CodepointsHash()) {
        return refuse("the atlas file was baked with other parameters");
    }
    if (!std::isfinite(header.lineHeight) || !std::isfinite(header.capHeight) || header.lineHeight <= 0.0f) {
        return refuse("the atlas file's metrics are damaged");
    }

    const unsigned char* p = data.data() + sizeof(FileHeader);
    for (uint32_t i = 0; i < header.glyphCount; ++i, p += sizeof(FileGlyph)) {
        FileGlyph fg;
        std::memcpy(&fg, p, sizeof fg);
        // Rejecting NaN here matters for the range tests that follow, as comparisons with NaN are
        // false and would let it through.
        for (float v : fg.values) {
            if (!std::isfinite(v) || std::abs(v) > 1e5f) {
                return refuse("the atlas file's glyphs are damaged");
            }
        }
        Glyph g;
        g.uvMin = {fg.values[0], fg.values[1]};
        g.uvMax = {fg.values[2], fg.values[3]};
        g.offset = {fg.values[4], fg.values[5]};
        g.size = {fg.values[6], fg.values[7]};
        g.advance = fg.values[8];
        if (glm::any(glm::lessThan(g.uvMin, glm::vec2(0.0f))) || glm::any(glm::greaterThan(g.uvMax, glm::vec2(1.0f))) ||
            glm::any(glm::lessThan(g.uvMax, g.uvMin)) || glm::any(glm::lessThan(g.size, glm::vec2(0.0f)))) {
            return refuse("the atlas file's glyphs are damaged");
        }
        glyphs[fg.codepoint] = g;
    }
    // `p` carries on from the end of the glyphs, and after this loop it stands on the first pixel.
    for (uint32_t i = 0; i < header.kerningCount; ++i, p += sizeof(FileKerning)) {
        FileKerning fk;
        std::memcpy(&fk, p, sizeof fk);
        if (!std::isfinite(fk.advance)) {
            return refuse("the atlas file's kerning is damaged");
        }
        kerning[fk.pair] = fk.advance;
    }
    // A codepoint that occurs twice collapses into one map entry, so a smaller map reveals it.
    if (glyphs.size() != header.glyphCount || !glyphs.count('?')) {
        return refuse("the atlas file's glyphs are damaged");
    }
    width = header.width;
    height = header.height;
    // Filled only after the last check, since non-empty pixels are what make IsLoaded true.
    pixels.assign(p, p + size_t(width) * size_t(height));
    bakeHeight = header.bakeHeight;
    lineHeight = header.lineHeight;
    capHeight = header.capHeight;
    fontIdentity = {header.fontBytes, header.fontHash};
    return {};
}

Result<void> TextAtlas::LoadBakedOrBake(const std::string& atlasPath, const std::string& fontPath,
                                        float bakePixelHeight, std::string* whyBaked)
{
    // A refused file leaves the maps empty, so Load then bakes into a clean state.
    const Result<void> baked = LoadBaked(atlasPath, fontPath, bakePixelHeight);
    if (whyBaked) {
        *whyBaked = baked ? "" : baked.ErrorText();
        // Newlines at the end of the error text are dropped, leaving the bare message.
        while (!whyBaked->empty() && whyBaked->back() == '\n') {
            whyBaked->pop_back();
        }
    }
    return baked ? baked : Load(fontPath, bakePixelHeight);
}

// Needs a loaded atlas: on an empty map the fallback lookup throws.
const TextAtlas::Glyph& TextAtlas::Find(uint32_t codepoint) const
{
    auto it = glyphs.find(codepoint);
    return it != glyphs.end() ? it->second : glyphs.at('?');
}

float TextAtlas::Kerning(uint32_t a, uint32_t b) const
{
    auto it = kerning.find(PairKey(a, b));
    return it == kerning.end() ? 0.0f : it->second;
}

std::vector<TextAtlas::Quad> TextAtlas::Layout(const std::string& text, float fontSize, float alignment) const
{
    std::vector<Quad> quads;
    AppendLayout(text, fontSize, alignment, &quads);
    return quads;
}

void TextAtlas::AppendLayout(const std::string& text, float fontSize, float alignment, std::vector<Quad>* out) const
{
    if (!IsLoaded() || fontSize <= 0.0f) {
        return;
    }
    // Turns bake pixels into layout units: a font size of 24 from a bake height of 48 gives 0.5.
    const float s = fontSize / bakeHeight;
    // Straight from the UTF-8, a line at a time, so that the renderer's frame makes no lists of its own.
    // A line's characters, '\r' left out: calls visit(codepoint, next codepoint or 0).
    auto eachInLine = [&](size_t begin, size_t end, auto&& visit) {
        // Runs one character behind the decoder, so that each visit knows its successor for
        // kerning. The last visit gets 0, meaning no successor. Since '\r' is skipped before this,
        // the characters on either side of one still count as neighbours.
        uint32_t current = 0;
        bool any = false;
        for (size_t i = begin; i < end;) {
            uint32_t cp = 0;
            i = DecodeNext(text, i, &cp);
            if (cp == '\r') {
                continue;
            }
            if (any) {
                visit(current, cp);
            }
            current = cp;
            any = true;
        }
        if (any) {
            visit(current, 0u);
        }
    };
    // One more than the number of newlines, so empty text counts as one line.
    float count = 1.0f;
    for (char c : text) {
        count += c == '\n' ? 1.0f : 0.0f;
    }
    const float lineStep = lineHeight * s;
    size_t begin = 0;
    // `<=` gives text that ends in a newline its last, empty line. After the final line, `begin`
    // is size + 1 and the loop stops.
    for (int li = 0; begin <= text.size(); ++li) {
        // Searching bytes is enough, as every byte of a multi-byte UTF-8 sequence is 0x80 or
        // higher.
        size_t end = text.find('\n', begin);
        if (end == std::string::npos) {
            end = text.size();
        }
        float lineWidth = 0.0f;
        // The line is walked twice: its full width has to be known before the first quad can be
        // placed.
        eachInLine(begin, end, [&](uint32_t cp, uint32_t next) {
            lineWidth += Find(cp).advance * s + (next ? Kerning(cp, next) * s : 0.0f);
        });
        float pen = -lineWidth * alignment;
        // Spreads the lines evenly about y = 0: three lines have their capitals centred at +1, 0
        // and -1 line steps, the first one on top.
        const float capCentre = ((count - 1.0f) * 0.5f - static_cast<float>(li)) * lineStep;
        const float baseline = capCentre - capHeight * s * 0.5f;
        eachInLine(begin, end, [&](uint32_t cp, uint32_t next) {
            const Glyph& g = Find(cp);
            // Blank glyphs such as the space add no quad but still move the pen.
            if (g.size.x > 0.0f) {
                Quad q;
                q.min = {pen + g.offset.x * s, baseline + g.offset.y * s};
                q.max = q.min + g.size * s;
                // Atlas rows run downwards, layout y runs up: the quad's top takes the glyph's first row.
                q.uvMin = {g.uvMin.x, g.uvMax.y};
                q.uvMax = {g.uvMax.x, g.uvMin.y};
                out->push_back(q);
            }
            // Must add up exactly as the width pass does, or centred and right-aligned lines would
            // drift.
            pen += g.advance * s + (next ? Kerning(cp, next) * s : 0.0f);
        });
        begin = end + 1;
    }
}

// Takes newlines, '\r', fallback glyphs and kerning as AppendLayout does, so the two have to
// change together. The width is the sum of advances, so the padding around the outer glyphs is not
// counted.
glm::vec2 TextAtlas::Measure(const std::string& text, float fontSize) const
{
    if (!IsLoaded() || fontSize <= 0.0f) {
        return glm::vec2(0.0f);
    }
    const float s = fontSize / bakeHeight;
    float widest = 0.0f, current = 0.0f;
    int lines = 1;
    uint32_t previous = 0;
    for (size_t i = 0; i < text.size();) {
        uint32_t cp = 0;
        i = DecodeNext(text, i, &cp);
        if (cp == '\n') {
            widest = std::max(widest, current);
            current = 0.0f;
            // No kerning across a line break: 0 marks the start of a line.
            previous = 0;
            ++lines;
            continue;
        }
        if (cp == '\r') {
            continue;
        }
        current += Find(cp).advance * s + (previous ? Kerning(previous, cp) * s : 0.0f);
        previous = cp;
    }
    widest = std::max(widest, current);
    // From the capitals' top on the first line to the last baseline: three lines are two line
    // steps plus one capital height. Empty text has width 0 and the height of one line's capitals.
    return {widest, (lines - 1) * lineHeight * s + capHeight * s};
}

}  // namespace bf
