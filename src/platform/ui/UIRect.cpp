/*
 * Reads back what UiSystem's last layout stored in the element, and asks for a new one on
 * activation when that no longer fits the scene.
 */
#include "platform/ui/UIRect.h"

#include "platform/core/Scene.h"
#include "platform/ui/UiSystem.h"

namespace bf {

glm::vec4 UIRect::ScreenRect() const
{
    const glm::vec3 position = GetTransform().GetPosition();
    const glm::vec3 scale = GetTransform().GetLossyScale();
    // With a laid-out size of 100x50, scale 2, pivot 0.5, 0.5 and position 300, 200, the result is
    // 200, 150, 200, 100.
    const glm::vec2 s = laidOutSize * glm::vec2(scale);
    return {position.x - pivot.x * s.x, position.y - pivot.y * s.y, s.x, s.y};
}

glm::vec3 UIRect::LaidOutPosition() const
{
    const Transform& t = GetTransform();
    if (const Object* parent = t.GetParent()) {
        return glm::vec3(parent->transform.LocalToWorld() * glm::vec4(laidOutLocal, 1.0f));
    }
    return laidOutLocal;
}

bool UIRect::IsLaidOutFor(const Scene& scene) const
{
    // The initial laidOutFor of -1 matches no real screen size, so the first activation lays out.
    return laidOutFor == scene.screenSize && laidOutInsets == scene.safeAreaInsets;
}

void UIRect::OnActivate()
{
    if (!IsLaidOutFor(GetScene())) {
        UiSystem::LayoutOne(*this, GetScene().screenSize);
    }
}

}  // namespace bf
