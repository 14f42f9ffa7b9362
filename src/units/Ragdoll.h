#pragma once
#include "platform/core/Behaviour.h"
#include "platform/physics/RigidBody.h"

namespace bf {

// On the controller's ragdoll template: the parts the swap for a dying unit needs. It does nothing of
// its own; the physics of its jointed bodies is the whole show.
class Ragdoll final : public BehaviourOf<Ragdoll> {
public:
    static constexpr const char* kTypeName = "Ragdoll";

    Ref<Object> bodyMesh;  // its renderers take the dying unit's material
    Ref<RigidBody> body;   // takes the death impulse and carries the unit's arrow and drip

    void Fields(FieldVisitor& v) override
    {
        v("bodyMesh", bodyMesh);
        v("body", body);
    }
};

}  // namespace bf
