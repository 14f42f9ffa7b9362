/*
 * Requests the joint from the scene's physics system on activation and releases it on
 * deactivation; without such a system both do nothing.
 */
#include "platform/physics/Joint.h"

#include "platform/core/Scene.h"
#include "platform/physics/PhysicsSystem.h"

namespace bf {

void Joint::OnActivate()
{
    if (PhysicsSystem* physics = PhysicsSystem::Of(GetScene())) {
        physics->RequestJoint(*this);
    }
}

void Joint::OnDeactivate()
{
    if (PhysicsSystem* physics = PhysicsSystem::Of(GetScene())) {
        physics->ReleaseJoint(*this);
    }
}

}  // namespace bf
