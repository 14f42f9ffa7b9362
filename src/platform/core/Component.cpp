#include "platform/core/Component.h"

#include "platform/core/Object.h"

namespace bf {

Transform& Component::GetTransform() const { return owner->transform; }

Scene& Component::GetScene() const { return owner->GetScene(); }

bool Component::IsActiveAndEnabled() const { return enabled && activated && !beingDestroyed; }

}  // namespace bf
