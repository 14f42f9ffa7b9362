#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Ref.h"

namespace bf {

class Object;

// Placement of one scene object relative to its parent. The frame is left-handed with y up and +z
// forward. World values are kept from the last read and checked on every read against the local
// values up the parent chain (which anyone may write), so nothing goes stale when a parent moves; a
// recomputed value is made with the same operations, in the same order, as a walk up the chain.
class Transform {
public:
    explicit Transform(Object& owner) : owner(&owner) {}

    glm::vec3 localPosition{0.0f};
    glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale{1.0f};

    glm::vec3 GetPosition() const { return World().position; }
    void SetPosition(glm::vec3 world);
    glm::quat GetRotation() const { return World().rotation; }
    void SetRotation(glm::quat world);
    glm::vec3 GetLossyScale() const { return World().lossyScale; }
    // The three world values at once, for one look up the chain instead of three.
    struct Placement {
        glm::vec3 position;
        glm::quat rotation;
        glm::vec3 lossyScale;
    };
    Placement GetPlacement() const
    {
        const WorldValues& w = World();
        return {w.position, w.rotation, w.lossyScale};
    }

    glm::vec3 Forward() const { return GetRotation() * glm::vec3(0.0f, 0.0f, 1.0f); }
    glm::vec3 Right() const { return GetRotation() * glm::vec3(1.0f, 0.0f, 0.0f); }
    glm::vec3 Up() const { return GetRotation() * glm::vec3(0.0f, 1.0f, 0.0f); }

    // Turns the forward axis at the target, keeping `up` as up as far as the direction allows. A target
    // at the object's own position, or straight above or below it, leaves a usable rotation.
    void LookAt(glm::vec3 target, glm::vec3 up = glm::vec3(0.0f, 1.0f, 0.0f));

    glm::mat4 LocalToWorld() const { return World().localToWorld; }
    glm::mat4 WorldToLocal() const;
    glm::vec3 TransformPoint(glm::vec3 local) const { return glm::vec3(World().localToWorld * glm::vec4(local, 1.0f)); }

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

    // The world values and what they were made from. The stamp is unique to each recomputation, so a
    // child sees its parent's values change by the stamp alone.
    struct WorldValues {
        glm::vec3 fromPosition{0.0f};
        glm::quat fromRotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 fromScale{1.0f};
        const Transform* fromParent = nullptr;
        uint64_t fromParentStamp = 0;
        uint64_t stamp = 0;  // 0 until first made
        bool hasInverse = false;
        glm::mat4 localToWorld{1.0f};
        glm::mat4 worldToLocal{1.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 position{0.0f};
        glm::vec3 lossyScale{1.0f};
    };
    const WorldValues& World() const;

    Object* owner;
    Ref<Object> parent;
    std::vector<Ref<Object>> children;
    mutable WorldValues worldCache;
};

// Rotation whose forward axis is `direction`, with `up` as up (left-handed frame).
glm::quat LookRotation(glm::vec3 direction, glm::vec3 up = glm::vec3(0.0f, 1.0f, 0.0f));
// Euler angles in degrees, applied about z, then x, then y.
glm::quat EulerDegrees(glm::vec3 degrees);

}  // namespace bf
