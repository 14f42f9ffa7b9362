#include "app/render/TextAtlas.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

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

uint64_t PairKey(uint32_t a, uint32_t b) { return (static_cast<uint64_t>(a) << 32) | b; }

}  // namespace

std::vector<uint32_t> TextAtlas::DecodeUtf8(const std::string& text)
{
    std::vector<uint32_t> out;
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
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
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        bool valid = true;
        for (int k = 1; k <= extra; ++k) {
            if (i + k >= n || (s[i + k] & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        if (!valid) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

Result<void> TextAtlas::Load(const std::string& fontPath, float bakePixelHeight)
{
    auto fail = [&](const std::string& message) -> Result<void> {
        pixels.clear();
        glyphs.clear();
        return Error{fontPath, "", message};
    };
    std::ifstream file(fontPath, std::ios::binary);
    if (!file) {
        return fail("cannot open the font file");
    }
    const std::vector<unsigned char> data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    stbtt_fontinfo font;
    if (data.size() < 12 || stbtt_GetFontOffsetForIndex(data.data(), 0) < 0 ||
        !stbtt_InitFont(&font, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0))) {
        return fail("not a TrueType font");
    }
    bakeHeight = bakePixelHeight;
    const float scale = stbtt_ScaleForPixelHeight(&font, bakePixelHeight);
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&font, &ascent, &descent, &lineGap);
    lineHeight = (ascent - descent + lineGap) * scale;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    capHeight = stbtt_GetCodepointBox(&font, 'H', &x0, &y0, &x1, &y1) ? y1 * scale : ascent * scale * 0.7f;

    // Distance fields per glyph, then a shelf packing into a square-ish atlas.
    struct Bitmap {
        uint32_t codepoint;
        int w, h, xoff, yoff;
        std::vector<uint8_t> pixels;
        float advance;
    };
    std::vector<Bitmap> bitmaps;
    const float onEdge = 128.0f;
    const float distanceScale = onEdge / kPaddingPixels;
    for (uint32_t cp : BakedCodepoints()) {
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
    while (true) {
        int x = 1, y = 1, shelf = 0;
        bool fits = true;
        for (const Bitmap& b : bitmaps) {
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
            std::copy_n(b.pixels.data() + row * b.w, b.w, pixels.data() + (y + row) * width + x);
        }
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
    for (uint32_t a = 32; a < 127; ++a) {
        for (uint32_t b = 32; b < 127; ++b) {
            const int k = stbtt_GetCodepointKernAdvance(&font, static_cast<int>(a), static_cast<int>(b));
            if (k != 0) {
                kerning[PairKey(a, b)] = k * scale;
            }
        }
    }
    if (!glyphs.count('?')) {
        return fail("the font has no '?' to stand in for missing characters");
    }
    return {};
}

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
    if (!IsLoaded() || fontSize <= 0.0f) {
        return quads;
    }
    const float s = fontSize / bakeHeight;
    const std::vector<uint32_t> codepoints = DecodeUtf8(text);
    std::vector<std::vector<uint32_t>> lines(1);
    for (uint32_t cp : codepoints) {
        if (cp == '\n') {
            lines.emplace_back();
        } else if (cp != '\r') {
            lines.back().push_back(cp);
        }
    }
    const float lineStep = lineHeight * s;
    const float count = static_cast<float>(lines.size());
    for (size_t li = 0; li < lines.size(); ++li) {
        float lineWidth = 0.0f;
        for (size_t i = 0; i < lines[li].size(); ++i) {
            lineWidth += Find(lines[li][i]).advance * s;
            if (i + 1 < lines[li].size()) {
                lineWidth += Kerning(lines[li][i], lines[li][i + 1]) * s;
            }
        }
        float pen = -lineWidth * alignment;
        const float capCentre = ((count - 1.0f) * 0.5f - static_cast<float>(li)) * lineStep;
        const float baseline = capCentre - capHeight * s * 0.5f;
        for (size_t i = 0; i < lines[li].size(); ++i) {
            const Glyph& g = Find(lines[li][i]);
            if (g.size.x > 0.0f) {
                Quad q;
                q.min = {pen + g.offset.x * s, baseline + g.offset.y * s};
                q.max = q.min + g.size * s;
                // Atlas rows run downwards, layout y runs up: the quad's top takes the glyph's first row.
                q.uvMin = {g.uvMin.x, g.uvMax.y};
                q.uvMax = {g.uvMax.x, g.uvMin.y};
                quads.push_back(q);
            }
            pen += g.advance * s;
            if (i + 1 < lines[li].size()) {
                pen += Kerning(lines[li][i], lines[li][i + 1]) * s;
            }
        }
    }
    return quads;
}

glm::vec2 TextAtlas::Measure(const std::string& text, float fontSize) const
{
    if (!IsLoaded() || fontSize <= 0.0f) {
        return glm::vec2(0.0f);
    }
    const float s = fontSize / bakeHeight;
    float widest = 0.0f, current = 0.0f;
    int lines = 1;
    uint32_t previous = 0;
    for (uint32_t cp : DecodeUtf8(text)) {
        if (cp == '\n') {
            widest = std::max(widest, current);
            current = 0.0f;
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
    return {widest, (lines - 1) * lineHeight * s + capHeight * s};
}

}  // namespace bf
