#include "platform/ui/UIRect.h"

#include "platform/core/Scene.h"
#include "platform/ui/UiSystem.h"

namespace bf {

glm::vec4 UIRect::ScreenRect() const
{
    const glm::vec3 position = GetTransform().GetPosition();
    const glm::vec3 scale = GetTransform().GetLossyScale();
    const glm::vec2 s = laidOutSize * glm::vec2(scale);
    return {position.x - pivot.x * s.x, position.y - pivot.y * s.y, s.x, s.y};
}

void UIRect::OnActivate()
{
    if (laidOutFor != GetScene().screenSize) {
        UiSystem::LayoutOne(*this, GetScene().screenSize);
    }
}

}  // namespace bf
