#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/physics/BodyDesc.h"
#include "platform/physics/BodyPose.h"
#include "platform/physics/ForceMode.h"
#include "platform/physics/JointDesc.h"
#include "platform/physics/PhysicsId.h"
#include "platform/physics/RaycastHit.h"
#include "platform/physics/TriggerContact.h"

namespace bf {

// Rigid bodies, triggers, ray casts and joints on Bullet, stepped at a fixed rate. Calls on an id that
// no longer resolves do nothing, and queries on one return neutral values (zero, identity).
class PhysicsWorld {
public:
    static constexpr float kFixedStepSeconds = 0.02f;
    static constexpr uint32_t kAllLayers = 0xffffffffu;

    // Called once per trigger pair that began touching, in ascending slot order, after the step's
    // integration. It may add and remove bodies and joints; it must not step the world.
    using ContactListener = std::function<void(const TriggerContact&)>;

    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    BodyId AddBody(const BodyDesc& desc);
    // Safe at any time. Inside a step (from the contact listener) the body is gone for every query at
    // once, reports no further contacts, and leaves Bullet at the end of the step. Its joints go with it.
    void RemoveBody(BodyId id);
    bool IsValid(BodyId id) const;
    int BodyCount() const;

    // For dynamic bodies this is a teleport that keeps the velocity. A kinematic body's velocity (what it
    // pushes dynamic bodies with) is its move since the last step over one step.
    void SetTransform(BodyId id, const glm::vec3& position, const glm::quat& rotation);
    BodyPose GetTransform(BodyId id) const;
    void SetScale(BodyId id, const glm::vec3& scale);
    uint64_t GetUserData(BodyId id) const;

    // Only dynamic bodies respond; static and kinematic ones ignore forces and velocities.
    void AddForce(BodyId id, const glm::vec3& value, ForceMode mode = ForceMode::Force);
    glm::vec3 GetVelocity(BodyId id) const;
    void SetVelocity(BodyId id, const glm::vec3& velocity);

    // Both bodies must be valid and distinct; returns none otherwise.
    JointId AddJoint(const JointDesc& desc);
    void RemoveJoint(JointId id);
    bool IsValid(JointId id) const;

    void SetGravity(const glm::vec3& acceleration);
    glm::vec3 GetGravity() const;

    void SetContactListener(ContactListener listener);
    // Exactly one step of kFixedStepSeconds; the caller accumulates frame time and decides how many.
    void StepFixed();

    // Unlimited length; the nearest body whose layer bit is in layerMask, triggers included. A ray
    // that starts inside a body does not report that body.
    std::optional<RaycastHit> Raycast(const glm::vec3& origin, const glm::vec3& direction,
                                      uint32_t layerMask = kAllLayers) const;
    // The point of the body's shape nearest to point, in world space; a point inside, or an id that
    // no longer resolves, gives point back.
    glm::vec3 ClosestPoint(BodyId id, const glm::vec3& point) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace bf
