#pragma once
#include "platform/core/Component.h"

namespace bf {

class Scene;

// Anchored placement of a UI element inside its parent's rectangle (or the screen's safe area). The
// layout is applied when the element first shows and whenever the window changes size; between
// layouts code and tweens may move the element freely, and an element moved away from its laid-out
// place keeps that displacement (in authored pixels) when the layout runs again.
class UIRect final : public ComponentOf<UIRect> {
public:
    static constexpr const char* kTypeName = "UIRect";

    glm::vec3 anchor{0.5f, 0.5f, 0.0f};  // x, y in 0..1 of the parent rectangle
    glm::vec3 offset{0.0f};              // authored pixels from the anchor
    glm::vec3 size{100.0f, 100.0f, 0.0f};  // authored pixels
    glm::vec3 pivot{0.5f, 0.5f, 0.0f};   // which point of the rectangle sits at the position
    // Stretch to the parent's full size (panels); `size` then adds to it.
    bool stretch = false;
    // Laid out in the whole screen rather than its safe area: a backdrop that dims everything. Its
    // children are laid out in the safe part of it.
    bool fullScreen = false;
    // Among its siblings, drawn over (and hit before) those of a lower order; equal orders keep the
    // order of the hierarchy. A result panel stays over whatever the game adds to the canvas later.
    int32_t sortingOrder = 0;

    void Fields(FieldVisitor& v) override
    {
        v("anchor", anchor);
        v("offset", offset);
        v("size", size);
        v("pivot", pivot);
        v("stretch", stretch);
        v("fullScreen", fullScreen);
        v("sortingOrder", sortingOrder);
    }

    // The rectangle in window pixels: x, y of the bottom-left corner, then width and height.
    glm::vec4 ScreenRect() const;
    glm::vec2 LaidOutSize() const { return laidOutSize; }
    // Where the layout put the element, in world (window) pixels, wherever code has moved it since.
    glm::vec3 LaidOutPosition() const;
    bool IsLaidOutFor(const Scene& scene) const;
    bool IsLaidOut() const { return laidOutFor.x >= 0.0f; }

    // Laid out the moment it shows, so that code placing a fresh clone right after cloning it (an
    // element that flies across the screen) is not undone by the next layout pass.
    void OnActivate() override;

private:
    friend class UiSystem;
    glm::vec2 laidOutSize{0.0f};  // window pixels
    glm::vec2 laidOutFor{-1.0f};  // the screen size of the last layout; negative before the first
    glm::vec4 laidOutInsets{0.0f};
    float laidOutScale = 1.0f;    // the canvas's scale factor at the last layout
    glm::vec3 laidOutLocal{0.0f}; // the local position the last layout gave it
};

}  // namespace bf
