#pragma once
#include "platform/core/Component.h"

namespace bf {

// Anchored placement of a UI element inside its parent's rectangle (or the window). The layout is
// applied when the element first shows and whenever the window changes size; between layouts code and
// tweens may move the element freely.
class UIRect final : public ComponentOf<UIRect> {
public:
    static constexpr const char* kTypeName = "UIRect";

    glm::vec3 anchor{0.5f, 0.5f, 0.0f};  // x, y in 0..1 of the parent rectangle
    glm::vec3 offset{0.0f};              // pixels from the anchor
    glm::vec3 size{100.0f, 100.0f, 0.0f};  // pixels
    glm::vec3 pivot{0.5f, 0.5f, 0.0f};   // which point of the rectangle sits at the position
    // Stretch to the parent's full size (panels); `size` then adds to it.
    bool stretch = false;

    void Fields(FieldVisitor& v) override
    {
        v("anchor", anchor);
        v("offset", offset);
        v("size", size);
        v("pivot", pivot);
        v("stretch", stretch);
    }

    // The rectangle in window pixels: x, y of the bottom-left corner, then width and height.
    glm::vec4 ScreenRect() const;
    glm::vec2 LaidOutSize() const { return laidOutSize; }

    // Laid out the moment it shows, so that code placing a fresh clone right after cloning it (an
    // element that flies across the screen) is not undone by the next layout pass.
    void OnActivate() override;

private:
    friend class UiSystem;
    glm::vec2 laidOutSize{0.0f};
    glm::vec2 laidOutFor{-1.0f};
};

}  // namespace bf
