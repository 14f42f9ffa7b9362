#include "platform/ui/UiSystem.h"

#include "platform/core/Scene.h"
#include "platform/log/Log.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIRect.h"

namespace bf {
namespace {

glm::vec4 ParentRect(const Object& object, glm::vec2 screen)
{
    if (const Object* parent = object.transform.GetParent()) {
        if (const auto* rect = parent->GetComponent<UIRect>()) {
            return rect->ScreenRect();
        }
        return ParentRect(*parent, screen);
    }
    return {0.0f, 0.0f, screen.x, screen.y};
}

}  // namespace

void UiSystem::LayoutOne(UIRect& rect, glm::vec2 screenSize)
{
    Object& o = rect.GetObject();
    const glm::vec4 parent = ParentRect(o, screenSize);
    const Canvas* canvas = Canvas::Of(o);
    const float scale = canvas ? canvas->ScaleFactor(screenSize) : 1.0f;
    glm::vec2 size = glm::vec2(rect.size) * scale;
    if (rect.stretch) {
        size += glm::vec2(parent.z, parent.w);
    }
    rect.laidOutSize = size;
    rect.laidOutFor = screenSize;
    const glm::vec2 anchorPoint = glm::vec2(parent.x, parent.y) + glm::vec2(rect.anchor) * glm::vec2(parent.z, parent.w);
    const glm::vec2 position = anchorPoint + glm::vec2(rect.offset) * scale;
    const glm::vec3 current = o.transform.GetPosition();
    o.transform.SetPosition({position.x, position.y, current.z});
}

void UiSystem::Layout(Scene& scene, bool force)
{
    // Parents come before their children in creation order, so one pass in order sees each parent's
    // fresh rectangle before its children are placed inside it.
    for (UIRect* rect : scene.ActiveComponents<UIRect>()) {
        if (force || rect->laidOutFor != scene.screenSize) {
            LayoutOne(*rect, scene.screenSize);
        }
    }
}

Button* UiSystem::ButtonAt(const Scene& scene, glm::vec2 point)
{
    Button* hit = nullptr;
    // Later objects draw on top, so the last match wins.
    for (Button* button : scene.ActiveComponents<Button>()) {
        if (!button->enabled || !button->interactable) {
            continue;
        }
        const auto* rect = button->GetObject().GetComponent<UIRect>();
        if (!rect) {
            continue;
        }
        const glm::vec4 r = rect->ScreenRect();
        if (point.x >= r.x && point.x <= r.x + r.z && point.y >= r.y && point.y <= r.y + r.w) {
            hit = button;
        }
    }
    return hit;
}

void UiSystem::EarlyUpdate(Scene& scene)
{
    Layout(scene, false);
    const Input& input = scene.input;
    if (input.GetPointerDown()) {
        pressed = ButtonAt(scene, input.PointerPosition());
    }
    if (input.GetPointerUp()) {
        Button* released = ButtonAt(scene, input.PointerPosition());
        if (released && pressed.Get() == released) {
            const std::string action = released->onClick;
            pressed = nullptr;
            if (!action.empty() && !released->Click()) {
                Log::Warning("button bound to unknown operation " + action);
            }
        }
        pressed = nullptr;
    }
}

void UiSystem::LateUpdate(Scene& scene, float) { Layout(scene, false); }

void UiSystem::PausedUpdate(Scene& scene)
{
    EarlyUpdate(scene);
    Layout(scene, false);  // what a click showed is laid out before it is drawn
}

}  // namespace bf
