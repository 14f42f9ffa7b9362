#include "platform/core/Component.h"

#include "platform/core/Object.h"

namespace bf {

size_t NextComponentTypeSlot()
{
    // Slots are handed out on the main thread only, like everything else the scene does.
    static size_t next = 0;
    return next++;
}

Transform& Component::GetTransform() const { return owner->transform; }

Scene& Component::GetScene() const { return owner->GetScene(); }

bool Component::IsActiveAndEnabled() const { return enabled && activated && !beingDestroyed; }

}  // namespace bf
