/*
 * Ties a collider's place in the physics world to its activation, and measures distances against
 * its body there.
 */
#include "platform/physics/Collider.h"

#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/physics/PhysicsSystem.h"

namespace bf {

glm::vec3 Collider::ClosestPoint(glm::vec3 point) const
{
    if (!system || body.IsNone()) {
        // Without a body there is nothing to measure, so the point comes back unchanged.
        return point;
    }
    return system->World().ClosestPoint(body, point);
}

void Collider::OnActivate()
{
    if (PhysicsSystem* physics = PhysicsSystem::Of(GetScene())) {
        physics->Register(*this);
    }
}

void Collider::OnDeactivate()
{
    if (system) {
        system->Unregister(*this);
    }
}

}  // namespace bf
