/*
 * Forwards force and velocity calls to the physics world, using the body id and system held by the
 * object's collider. The collider is looked up on each call; without one, or while its system is
 * null, writes do nothing and velocity reads as zero.
 */
#include "platform/physics/RigidBody.h"

#include "platform/core/Object.h"
#include "platform/physics/PhysicsSystem.h"

namespace bf {

Collider* RigidBody::BodyCollider() const { return GetObject().GetComponent<Collider>(); }

void RigidBody::AddForce(glm::vec3 value, ForceMode mode)
{
    Collider* c = BodyCollider();
    if (c && c->system) {
        c->system->World().AddForce(c->Body(), value, mode);
    }
}

glm::vec3 RigidBody::GetVelocity() const
{
    Collider* c = BodyCollider();
    return c && c->system ? c->system->World().GetVelocity(c->Body()) : glm::vec3(0.0f);
}

void RigidBody::SetVelocity(glm::vec3 velocity)
{
    Collider* c = BodyCollider();
    if (c && c->system) {
        c->system->World().SetVelocity(c->Body(), velocity);
    }
}

}  // namespace bf
