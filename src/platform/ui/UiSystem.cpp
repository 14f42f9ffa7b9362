#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <deque>

#include "platform/core/Scene.h"
#include "platform/log/Log.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIRect.h"

namespace bf {
namespace {

// x, y of the bottom-left corner, then width and height.
glm::vec4 Intersect(glm::vec4 a, glm::vec4 b)
{
    const float x0 = std::max(a.x, b.x);
    const float y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.z, b.x + b.z);
    const float y1 = std::min(a.y + a.w, b.y + b.w);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

glm::vec4 ParentRect(const Object& object, glm::vec2 screen, glm::vec4 safe)
{
    if (const Object* parent = object.transform.GetParent()) {
        if (const auto* rect = parent->GetComponent<UIRect>()) {
            return rect->fullScreen ? Intersect(rect->ScreenRect(), safe) : rect->ScreenRect();
        }
        return ParentRect(*parent, screen, safe);
    }
    return safe;
}

// Siblings are sorted in one scratch list per depth, kept between frames (a deque, so that a deeper
// level added mid-walk leaves the shallower lists in place): a steady frame allocates nothing.
void AppendInDrawOrder(Object& object, std::vector<Object*>* out, std::deque<std::vector<Object*>>* scratch,
                       size_t depth)
{
    if (!object.ActiveSelf()) {
        return;
    }
    out->push_back(&object);
    if (scratch->size() <= depth) {
        scratch->emplace_back();
    }
    std::vector<Object*>& children = (*scratch)[depth];
    children.clear();
    for (const Ref<Object>& child : object.transform.Children()) {
        if (Object* c = child.Get()) {
            children.push_back(c);
        }
    }
    auto orderOf = [](Object* o) {
        const auto* rect = o->GetComponent<UIRect>();
        return rect ? rect->sortingOrder : 0;
    };
    // Stable, as siblings of one order draw in their own order, and in place: std::stable_sort takes
    // a buffer from the heap on every call, and this runs every frame over a handful of siblings.
    for (size_t i = 1; i < children.size(); ++i) {
        Object* moving = children[i];
        const int order = orderOf(moving);
        size_t j = i;
        for (; j > 0 && orderOf(children[j - 1]) > order; --j) {
            children[j] = children[j - 1];
        }
        children[j] = moving;
    }
    for (size_t i = 0; i < children.size(); ++i) {
        AppendInDrawOrder(*children[i], out, scratch, depth + 1);
    }
}

}  // namespace

glm::vec4 UiSystem::SafeRect(const Scene& scene)
{
    const glm::vec2 screen = scene.screenSize;
    // Insets that do not leave a sensible screen (a damaged value from a page) are ignored.
    const glm::vec4 in = glm::max(scene.safeAreaInsets, glm::vec4(0.0f));
    if (in.x + in.z >= screen.x * 0.5f || in.y + in.w >= screen.y * 0.5f) {
        return {0.0f, 0.0f, screen.x, screen.y};
    }
    return {in.x, in.y, screen.x - in.x - in.z, screen.y - in.y - in.w};
}

float UiSystem::ScaleFactorFor(const Canvas& canvas, glm::vec4 safe)
{
    const glm::vec2 reference(canvas.referenceResolution);
    if (canvas.mode != CanvasMode::ScreenOverlay || reference.x <= 0.0f || reference.y <= 0.0f || safe.z <= 0.0f ||
        safe.w <= 0.0f) {
        return 1.0f;
    }
    // The whole authored screen fits: on a wider screen the HUD keeps its height, on a taller one its
    // width, and nothing anchored to an edge runs into the other side.
    return std::min(safe.z / reference.x, safe.w / reference.y);
}

void UiSystem::LayoutOne(UIRect& rect, glm::vec2 screenSize)
{
    Object& o = rect.GetObject();
    const Scene& scene = o.GetScene();
    const glm::vec4 safe = SafeRect(scene);
    float scale = 1.0f;
    if (const Canvas* canvas = Canvas::Of(o)) {
        scale = ScaleFactorFor(*canvas, safe);
        canvas->scaleFactor = scale;
    }
    const glm::vec4 parent = rect.fullScreen ? glm::vec4(0.0f, 0.0f, screenSize.x, screenSize.y)
                                             : ParentRect(o, screenSize, safe);
    glm::vec2 size = glm::vec2(rect.size) * scale;
    if (rect.stretch) {
        size += glm::vec2(parent.z, parent.w);
    }
    // Where code or a tween had moved it from its last layout, in that layout's pixels.
    glm::vec2 displacement(0.0f);
    if (rect.laidOutFor.x >= 0.0f && rect.laidOutScale > 0.0f) {
        displacement = glm::vec2(o.transform.localPosition - rect.laidOutLocal) * (scale / rect.laidOutScale);
    }
    rect.laidOutSize = size;
    rect.laidOutFor = screenSize;
    rect.laidOutInsets = scene.safeAreaInsets;
    rect.laidOutScale = scale;
    const glm::vec2 anchorPoint = glm::vec2(parent.x, parent.y) + glm::vec2(rect.anchor) * glm::vec2(parent.z, parent.w);
    const glm::vec2 position = anchorPoint + glm::vec2(rect.offset) * scale;
    const glm::vec3 current = o.transform.GetPosition();
    o.transform.SetPosition({position.x, position.y, current.z});
    rect.laidOutLocal = o.transform.localPosition;
    o.transform.localPosition += glm::vec3(displacement, 0.0f);
}

void UiSystem::Layout(Scene& scene, bool force)
{
    // Parents come before their children in creation order, so one pass in order sees each parent's
    // fresh rectangle before its children are placed inside it.
    for (UIRect* rect : scene.ActiveComponents<UIRect>()) {
        if (force || !rect->IsLaidOutFor(scene)) {
            LayoutOne(*rect, scene.screenSize);
        }
    }
}

std::vector<Object*> UiSystem::DrawOrder(const Scene& scene)
{
    std::vector<Object*> order;
    DrawOrder(scene, &order);
    return order;
}

void UiSystem::DrawOrder(const Scene& scene, std::vector<Object*>* order)
{
    static std::deque<std::vector<Object*>> scratch;
    order->clear();
    for (Canvas* canvas : scene.ActiveComponents<Canvas>()) {
        Object& o = canvas->GetObject();
        if (canvas->mode != CanvasMode::ScreenOverlay || o.IsTemplate()) {
            continue;
        }
        Object* parent = o.transform.GetParent();
        if (parent && Canvas::Of(*parent)) {
            continue;  // drawn as part of the canvas above it
        }
        AppendInDrawOrder(o, order, &scratch, 0);
    }
}

Button* UiSystem::ButtonAt(const Scene& scene, glm::vec2 point)
{
    Button* hit = nullptr;
    // Later objects draw on top, so the last match wins.
    for (Object* o : DrawOrder(scene)) {
        auto* button = o->GetComponent<Button>();
        if (!button || !button->IsActiveAndEnabled() || !button->interactable) {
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
