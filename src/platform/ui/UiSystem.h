#pragma once
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/SceneSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/UIRect.h"

namespace bf {

class Canvas;

// Lays out anchored UI and turns pointer clicks on buttons into their bound operations.
class UiSystem final : public SceneSystem {
public:
    void EarlyUpdate(Scene& scene) override;
    void LateUpdate(Scene& scene, float deltaTime) override;
    // A paused game's panel still takes clicks and follows the window's size.
    void PausedUpdate(Scene& scene) override;

    // The topmost active, interactable button under a window point, if any.
    static Button* ButtonAt(const Scene& scene, glm::vec2 point);
    // The active objects of the overlay canvases, each canvas's hierarchy depth first, a parent
    // before its children, siblings by sorting order: the order in which they are drawn, later over
    // earlier.
    static std::vector<Object*> DrawOrder(const Scene& scene);
    // The same into a list the caller keeps, so that a frame that draws it allocates nothing.
    static void DrawOrder(const Scene& scene, std::vector<Object*>* order);
    static void Layout(Scene& scene, bool force);
    static void LayoutOne(UIRect& rect, glm::vec2 screenSize);
    // The screen less its safe-area insets: x, y of the bottom-left corner, then width and height.
    static glm::vec4 SafeRect(const Scene& scene);
    // Screen pixels per authored pixel of a canvas laid out in `safe`.
    static float ScaleFactorFor(const Canvas& canvas, glm::vec4 safe);

private:
    Ref<Button> pressed;
};

}  // namespace bf
