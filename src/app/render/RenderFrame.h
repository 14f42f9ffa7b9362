#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/Mesh.h"
#include "platform/render/Projection.h"

namespace bf {

// One frame's worth of plain data for the renderer. Nothing here points into the scene except the
// meshes, which only have to live until Renderer::Render returns. World coordinates are the scene's
// (left-handed, y up); screen coordinates are framebuffer pixels with the origin at the bottom left,
// the same pixels that WorldToScreenPoint and the window's pointer events use.

struct DrawItem {
    const Mesh* mesh = nullptr;  // may be null or empty: skipped
    glm::mat4 model{1.0f};
    glm::vec4 color{1.0f};       // material colour, multiplied with the mesh's vertex colours; w < 1 blends
    float glow = 0.0f;           // 0 none; > 0 self-lit (tends to its own colour) with a soft additive halo
    bool castsShadow = true;     // translucent items (w < 1, or vertex alpha < 1) never cast
};

struct ParticleItem {
    glm::vec3 position{0.0f};
    float size = 0.1f;           // world units across
    glm::vec4 color{1.0f};       // w is the opacity
    bool additive = false;       // additive particles brighten what is behind them and need no sorting
};

enum class TextAlign { Left, Center, Right };

struct UiImage {
    glm::vec2 position{0.0f};    // pixels; the point of the rect that pivot names
    glm::vec2 size{100.0f};      // pixels
    glm::vec2 pivot{0.5f};       // (0, 0) bottom left, (0.5, 0.5) centre, (1, 1) top right
    glm::vec4 color{1.0f};
    float fillAmount = 1.0f;     // 0..1: only the left part of the image shows (fill bars)
    // "" plain rounded rect; "panel", "button" and "bar" are rounded rects with their own shading;
    // "circle" a disc; "coin", "hand" and "gear" are drawn pictures. Unknown names draw as plain rects.
    std::string sprite;
    float cornerRadius = 0.0f;   // pixels, for the rect sprites; "bar" is always a pill
    float rotationDegrees = 0.0f; // counter-clockwise about the pivot
    int32_t order = 0;           // place in the canvas's drawing order, shared with the texts
};

struct UiText {
    std::string text;            // UTF-8; '\n' starts a new line
    glm::vec2 position{0.0f};    // pixels: the anchor; the block is centred on it vertically
    float fontSize = 32.0f;      // pixels from one line's baseline to the next, roughly
    glm::vec4 color{1.0f};
    TextAlign alignment = TextAlign::Center;  // where the anchor sits on each line
    glm::vec4 outlineColor{0.0f, 0.0f, 0.0f, 1.0f};
    float outlineWidth = 0.0f;   // pixels; 0 = none
    int32_t order = 0;           // place in the canvas's drawing order, shared with the images
};

struct WorldText {
    std::string text;
    // The label's placement: text lies in its local x-y plane, centred on the origin. Whichever side
    // faces the camera, it reads from left to right.
    glm::mat4 model{1.0f};
    float worldHeight = 0.5f;    // world units from one line's baseline to the next
    glm::vec4 color{1.0f};
    glm::vec4 outlineColor{0.0f, 0.0f, 0.0f, 1.0f};
    float outlineWidth = 0.0f;   // in the same world units; 0 = none
};

struct WaterParams {
    bool enabled = false;
    float height = 0.0f;                              // world y of the surface
    glm::vec4 color{0.16f, 0.58f, 0.84f, 0.8f};       // the water's own colour; w is its opacity seen from above
};

struct RenderFrame {
    CameraParams camera;
    float time = 0.0f;                                // seconds; animates the water, nothing else
    glm::vec3 lightDirection{0.55f, -1.0f, 0.3f};     // the way the light travels (need not be unit length)
    glm::vec3 lightColor{1.0f, 0.96f, 0.88f};
    glm::vec3 skyTopColor{0.38f, 0.66f, 0.96f};
    glm::vec3 skyHorizonColor{0.82f, 0.92f, 1.0f};
    glm::vec3 ambientSkyColor{0.62f, 0.68f, 0.78f};   // light from above on a surface in shadow
    glm::vec3 ambientGroundColor{0.42f, 0.40f, 0.38f}; // light from below
    float fogStartDistance = 40.0f;                   // world units from the camera
    float fogEndDistance = 160.0f;                    // beyond this everything is the horizon colour
    WaterParams water;
    bool shadows = true;
    glm::vec3 shadowCenter{0.0f};                     // the shadow map covers a square around this point
    float shadowHalfExtent = 40.0f;                   // half the side of that square, world units
    std::vector<DrawItem> items;
    std::vector<ParticleItem> particles;
    std::vector<WorldText> worldTexts;
    // Over the world, images and texts together in rising `order`: a panel covers the labels under it.
    std::vector<UiImage> images;
    std::vector<UiText> texts;
};

}  // namespace bf
