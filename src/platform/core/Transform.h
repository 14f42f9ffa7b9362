#pragma once
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Ref.h"

namespace bf {

class Object;

// Placement of one scene object relative to its parent. The frame is left-handed with y up and +z
// forward; world values are derived through the parent chain on every read, so nothing goes stale
// when a parent moves.
class Transform {
public:
    explicit Transform(Object& owner) : owner(&owner) {}

    glm::vec3 localPosition{0.0f};
    glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale{1.0f};

    glm::vec3 GetPosition() const;
    void SetPosition(glm::vec3 world);
    glm::quat GetRotation() const;
    void SetRotation(glm::quat world);
    glm::vec3 GetLossyScale() const;

    glm::vec3 Forward() const { return GetRotation() * glm::vec3(0.0f, 0.0f, 1.0f); }
    glm::vec3 Right() const { return GetRotation() * glm::vec3(1.0f, 0.0f, 0.0f); }
    glm::vec3 Up() const { return GetRotation() * glm::vec3(0.0f, 1.0f, 0.0f); }

    // Turns the forward axis at the target, keeping `up` as up as far as the direction allows. A target
    // at the object's own position, or straight above or below it, leaves a usable rotation.
    void LookAt(glm::vec3 target, glm::vec3 up = glm::vec3(0.0f, 1.0f, 0.0f));

    glm::mat4 LocalToWorld() const;
    glm::mat4 WorldToLocal() const { return glm::inverse(LocalToWorld()); }
    glm::vec3 TransformPoint(glm::vec3 local) const { return glm::vec3(LocalToWorld() * glm::vec4(local, 1.0f)); }

    Object* GetParent() const { return parent.Get(); }
    // With worldPositionStays the object keeps its world placement; otherwise its local values stay.
    // Refused, with a log line, when the new parent is the object itself or lies below it: false then,
    // and nothing changes.
    bool SetParent(Object* newParent, bool worldPositionStays = true);
    const std::vector<Ref<Object>>& Children() const { return children; }
    Object* Find(const std::string& path) const;

private:
    friend class Object;
    friend class Scene;
    Object* owner;
    Ref<Object> parent;
    std::vector<Ref<Object>> children;
};

// Rotation whose forward axis is `direction`, with `up` as up (left-handed frame).
glm::quat LookRotation(glm::vec3 direction, glm::vec3 up = glm::vec3(0.0f, 1.0f, 0.0f));
// Euler angles in degrees, applied about z, then x, then y.
glm::quat EulerDegrees(glm::vec3 degrees);

}  // namespace bf
