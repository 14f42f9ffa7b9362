// The text and UI passes: labels in the world facing the camera, then the overlay canvas in pixels.
#include "app/render/GlRenderer.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include <glm/gtc/matrix_transform.hpp>

#include "app/render/MatrixChecks.h"
#include "platform/render/Projection.h"

namespace bf {
namespace {

constexpr float kUiMarginPixels = 8.0f;    // room around an image for its drop shadow and edge smoothing

// The index found here travels to the UI program as a float in params.x, so reordering the names
// changes the number each sprite is drawn with. A name that is not in the table gets 0, the same
// as the empty name.
int SpriteId(const std::string& sprite)
{
    static const char* const names[] = {"", "panel", "button", "bar", "circle", "coin", "hand", "gear"};
    for (int i = 0; i < int(std::size(names)); ++i) {
        if (sprite == names[i]) {
            return i;
        }
    }
    return 0;
}

// The share of a line's width that lies to the left of its anchor; any value other than Left or
// Right centres the text.
float AlignmentFactor(TextAlign align)
{
    switch (align) {
    case TextAlign::Left:
        return 0.0f;
    case TextAlign::Right:
        return 1.0f;
    case TextAlign::Center:
        break;
    }
    return 0.5f;
}

}  // namespace

// Adds six vertices per glyph quad to out without clearing it, so the callers can gather many
// strings into one draw call.
void GlRenderer::AppendText(const std::string& text, float fontSize, float alignment, glm::vec4 color,
                          glm::vec4 outline, float outlineWidth, const glm::mat4& placement,
                          std::vector<TextVertex>* out)
{
    // Written as a negation so that a NaN size is turned away too; the division below relies on a
    // size above zero.
    if (text.empty() || !(fontSize > 0.0f) || !std::isfinite(fontSize)) {
        return;
    }
    // Outline width as a fraction of the distance field's range: one atlas pixel is
    // 1 / (2 * spread) of the 0..1 field around the edge at 0.5.
    const float atlasPixels = outlineWidth * atlas.BakePixelHeight() / fontSize;
    // For example, a width of 2 at font size 24, with a bake height of 48 and a spread of 8, is 4
    // atlas pixels, and 4 / 16 = 0.25. The cap stays just short of 0.5, where the field has run
    // out.
    const float width = std::clamp(atlasPixels / (2.0f * atlas.SpreadPixels()), 0.0f, 0.48f);
    textQuads.clear();
    atlas.AppendLayout(text, fontSize, alignment, &textQuads);
    for (const TextAtlas::Quad& q : textQuads) {
        const glm::vec2 corners[4] = {q.min, {q.max.x, q.min.y}, q.max, {q.min.x, q.max.y}};
        const glm::vec2 uvs[4] = {q.uvMin, {q.uvMax.x, q.uvMin.y}, q.uvMax, {q.uvMin.x, q.uvMax.y}};
        for (int i : {0, 1, 2, 0, 2, 3}) {
            // Only xyz is kept, so placement must be affine; any perspective comes later from
            // uMatrix.
            const glm::vec4 p = placement * glm::vec4(corners[i], 0.0f, 1.0f);
            out->push_back({glm::vec3(p), uvs[i], color, outline, width});
        }
    }
}

// Serves both world labels and UI text: the matrix says which space the vertices are in, and the
// depth test is left as the caller set it.
void GlRenderer::DrawText(const std::vector<TextVertex>& vertices, const glm::mat4& matrix)
{
    if (vertices.empty()) {
        return;
    }
    glBindVertexArray(textVao);
    glBindBuffer(GL_ARRAY_BUFFER, textBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(TextVertex)), vertices.data(),
                 GL_STREAM_DRAW);
    textProgram.Use();
    textProgram.Set("uMatrix", matrix);
    textProgram.Set("uAtlas", 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlasTexture);
    // The source colour is added unscaled, so the program has to output it already multiplied by
    // its alpha. The straight-alpha function is put back after the draw.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
    ++stats.drawCalls;
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void GlRenderer::DrawWorldTexts(const RenderFrame& frame, const FrameView& v)
{
    const glm::mat4& viewProj = v.viewProj;
    std::vector<TextVertex>& vertices = textVertices;
    vertices.clear();
    for (const WorldText& label : frame.worldTexts) {
        // A NaN would slip through the w comparisons below, since they are false for it.
        if (!Finite(label.model)) {
            continue;
        }
        // The label's origin and a point one unit along its own x axis: their order on screen
        // tells which side is seen.
        const glm::vec4 origin = viewProj * label.model[3];
        const glm::vec4 right = viewProj * (label.model * glm::vec4(1, 0, 0, 1));
        if (origin.w <= 0.0f || right.w <= 0.0f) {
            continue;  // behind the camera
        }
        // Read left to right whichever side of the label faces the camera.
        const float flip = right.x / right.w < origin.x / origin.w ? -1.0f : 1.0f;
        // The mirroring is about the label's origin, and the text is centred there, so it turns
        // round without shifting.
        const glm::mat4 placement = label.model * glm::scale(glm::mat4(1.0f), glm::vec3(flip, 1.0f, 1.0f));
        AppendText(label.text, label.worldHeight, 0.5f, label.color, label.outlineColor, label.outlineWidth, placement,
                   &vertices);
    }
    if (vertices.empty()) {
        return;
    }
    glEnable(GL_DEPTH_TEST);
    DrawText(vertices, viewProj);
    EndPass("world text");
}

// Merges two lists by looking only at the head of each, so both must already be in ascending
// order.
void GlRenderer::DrawUi(const RenderFrame& frame, glm::ivec2 size)
{
    if (frame.images.empty() && frame.texts.empty()) {
        return;
    }
    // One unit per pixel, with the origin at the bottom left and y pointing up.
    const glm::mat4 pixels = glm::ortho(0.0f, static_cast<float>(size.x), 0.0f, static_cast<float>(size.y), -1.0f, 1.0f);
    glDisable(GL_DEPTH_TEST);
    // In drawing order, a run of images and then a run of texts at a time: one draw call per run, and
    // a panel drawn after a label still covers it.
    size_t nextImage = 0;
    size_t nextText = 0;
    const auto imageOrder = [&] { return nextImage < frame.images.size() ? frame.images[nextImage].order : INT32_MAX; };
    const auto textOrder = [&] { return nextText < frame.texts.size() ? frame.texts[nextText].order : INT32_MAX; };
    std::vector<UiVertex>& vertices = uiVertices;
    std::vector<TextVertex>& text = textVertices;
    // On a tie the image goes first, so that a label stays readable on its own panel; and a side
    // that has run out never holds the other back, whatever order its last entry had.
    const auto imagesNext = [&] {
        return nextImage < frame.images.size() && (nextText >= frame.texts.size() || imageOrder() <= textOrder());
    };
    const auto textsNext = [&] {
        return nextText < frame.texts.size() && (nextImage >= frame.images.size() || textOrder() < imageOrder());
    };
    // While both lists have entries exactly one of the two conditions holds, so every round
    // advances. Image orders 1, 1, 5 with text orders 1, 3 give two images, two texts, then one
    // image: three draw calls.
    while (nextImage < frame.images.size() || nextText < frame.texts.size()) {
        vertices.clear();
        while (imagesNext()) {
            AppendImage(frame.images[nextImage++], &vertices);
        }
        DrawImages(vertices, pixels);
        text.clear();
        while (textsNext()) {
            const UiText& t = frame.texts[nextText++];
            const glm::mat4 placement = glm::translate(glm::mat4(1.0f), glm::vec3(t.position, 0.0f));
            AppendText(t.text, t.fontSize, AlignmentFactor(t.alignment), t.color, t.outlineColor, t.outlineWidth,
                       placement, &text);
        }
        DrawText(text, pixels);
    }
    glEnable(GL_DEPTH_TEST);
    EndPass("ui");
}

void GlRenderer::AppendImage(const UiImage& image, std::vector<UiVertex>* out) const
{
    // The negated tests also drop NaN sizes and fill amounts.
    if (!(image.size.x > 0.0f) || !(image.size.y > 0.0f) || image.color.w <= 0.0f || !(image.fillAmount > 0.0f)) {
        return;
    }
    const glm::vec2 half = image.size * 0.5f;
    const float angle = glm::radians(image.rotationDegrees);
    const glm::mat2 rotation(std::cos(angle), std::sin(angle), -std::sin(angle), std::cos(angle));
    // The position is where the pivot sits, and the image turns about it. Unrotated, a 100 by 40
    // image at (10, 10) with pivot (0, 0) has its centre at (60, 30).
    const glm::vec2 center = image.position + rotation * ((glm::vec2(0.5f) - image.pivot) * image.size);
    // In the image's own x: a width of 200 filled to 0.25 ends at -100 + 50 = -50. A full image
    // gets a limit far beyond the margin instead of one at its right edge.
    const float fillLimit = image.fillAmount >= 1.0f ? 1e9f : -half.x + image.fillAmount * image.size.x;
    const glm::vec4 params(static_cast<float>(SpriteId(image.sprite)), std::max(0.0f, image.cornerRadius), fillLimit,
                           0.0f);
    // The quad grows by the margin, but half keeps the true size, so the program can still tell
    // where the image ends.
    const glm::vec2 m = half + glm::vec2(kUiMarginPixels);
    const glm::vec2 locals[4] = {{-m.x, -m.y}, {m.x, -m.y}, {m.x, m.y}, {-m.x, m.y}};
    for (int i : {0, 1, 2, 0, 2, 3}) {
        out->push_back({center + rotation * locals[i], locals[i], half, image.color, params});
    }
}

// The image counterpart of DrawText, with the same blending and no texture bound: shape and fill
// come from the vertex data alone.
void GlRenderer::DrawImages(const std::vector<UiVertex>& vertices, const glm::mat4& matrix)
{
    if (vertices.empty()) {
        return;
    }
    glBindVertexArray(uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, uiBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(UiVertex)), vertices.data(),
                 GL_STREAM_DRAW);
    uiProgram.Use();
    uiProgram.Set("uMatrix", matrix);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
    ++stats.drawCalls;
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

}  // namespace bf
