/*
 * Holds the authored description of a joint between two bodies, and the id of the live joint in
 * the physics world. Activation and deactivation pass the component to the physics system, which
 * as a friend can reach the private id; IsConnected only tests whether that id is set.
 */
#pragma once
#include "platform/core/Component.h"
#include "platform/physics/JointDesc.h"
#include "platform/physics/PhysicsId.h"
#include "platform/physics/RigidBody.h"

namespace bf {

template <>
struct EnumTraits<JointKind> {
    static std::span<const EnumEntry> Entries()
    {
        // The numbers must match the order of JointKind: Ball 0, Hinge 1, ConeTwist 2. The array
        // is static because the returned span only points at it.
        static constexpr EnumEntry entries[] = {{"Ball", 0}, {"Hinge", 1}, {"ConeTwist", 2}};
        return entries;
    }
};

// Ties this object's body to another's at a pivot given in this object's local frame (a ragdoll's
// limbs to its torso).
class Joint final : public ComponentOf<Joint> {
public:
    static constexpr const char* kTypeName = "Joint";

    Ref<RigidBody> connectedBody;
    JointKind kind = JointKind::Ball;
    glm::vec3 anchor{0.0f};             // local to this object
    glm::vec3 axis{1.0f, 0.0f, 0.0f};   // local to this object
    float lowerAngle = -90.0f;
    float upperAngle = 90.0f;
    float swingSpan = 45.0f;
    float twistSpan = 30.0f;

    Joint() = default;
    // Leaves out the joint id, so a copy starts unconnected. A new authored field has to be added
    // here as well as in Fields.
    Joint(const Joint& other)
        : ComponentOf(other), connectedBody(other.connectedBody), kind(other.kind), anchor(other.anchor),
          axis(other.axis), lowerAngle(other.lowerAngle), upperAngle(other.upperAngle),
          swingSpan(other.swingSpan), twistSpan(other.twistSpan)
    {
    }

    void Fields(FieldVisitor& v) override
    {
        v("connectedBody", connectedBody);
        v("kind", kind);
        v("anchor", anchor);
        v("axis", axis);
        v("lowerAngle", lowerAngle);
        v("upperAngle", upperAngle);
        v("swingSpan", swingSpan);
        v("twistSpan", twistSpan);
    }

    void OnActivate() override;
    void OnDeactivate() override;
    bool IsConnected() const { return !joint.IsNone(); }

private:
    friend class PhysicsSystem;
    JointId joint;
};

}  // namespace bf
