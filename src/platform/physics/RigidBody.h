#pragma once
#include "platform/core/Component.h"
#include "platform/physics/ForceMode.h"

namespace bf {

class Collider;

// Makes its object's collider a body that physics moves (or, kinematic, one that code moves). Forces
// in the default mode act for the next fixed step; impulses change momentum at once.
class RigidBody final : public ComponentOf<RigidBody> {
public:
    static constexpr const char* kTypeName = "RigidBody";

    float mass = 1.0f;
    bool useGravity = true;
    bool isKinematic = false;
    float drag = 0.0f;         // fraction of velocity lost per second
    float angularDrag = 0.05f;

    void AddForce(glm::vec3 value, ForceMode mode = ForceMode::Force);
    glm::vec3 GetVelocity() const;
    void SetVelocity(glm::vec3 velocity);

    void Fields(FieldVisitor& v) override
    {
        v("mass", mass);
        v("useGravity", useGravity);
        v("isKinematic", isKinematic);
        v("drag", drag);
        v("angularDrag", angularDrag);
    }

private:
    Collider* BodyCollider() const;
};

}  // namespace bf
