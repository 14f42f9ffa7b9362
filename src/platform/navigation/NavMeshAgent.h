#pragma once
#include "platform/core/Component.h"
#include "platform/navigation/NavAgentId.h"

namespace bf {

class NavigationSystem;

// Moves its object over the baked navigation mesh towards a destination, turning it along its
// velocity, and keeps apart from other agents. A destination off the mesh goes to the nearest point
// on it. A stopped agent stays put until it is given a new destination.
class NavMeshAgent final : public ComponentOf<NavMeshAgent> {
public:
    static constexpr const char* kTypeName = "NavMeshAgent";

    float speed = 3.5f;
    float acceleration = 8.0f;
    float angularSpeed = 120.0f;  // degrees per second
    float radius = 0.5f;
    float height = 2.0f;
    float stoppingDistance = 0.0f;
    float separationWeight = 2.0f;  // how hard it keeps its distance from other agents

    NavMeshAgent() = default;
    NavMeshAgent(const NavMeshAgent& other)
        : ComponentOf(other), speed(other.speed), acceleration(other.acceleration), angularSpeed(other.angularSpeed),
          radius(other.radius), height(other.height), stoppingDistance(other.stoppingDistance),
          separationWeight(other.separationWeight)
    {
    }

    void Fields(FieldVisitor& v) override
    {
        v("speed", speed);
        v("acceleration", acceleration);
        v("angularSpeed", angularSpeed);
        v("radius", radius);
        v("height", height);
        v("stoppingDistance", stoppingDistance);
        v("separationWeight", separationWeight);
    }

    bool SetDestination(glm::vec3 target);
    void Stop();
    bool IsStopped() const { return isStopped; }
    bool HasDestination() const { return hasDestination; }
    glm::vec3 Destination() const { return destination; }
    glm::vec3 Velocity() const { return velocity; }
    // On the mesh: the agent has a place in the crowd.
    bool IsOnNavMesh() const { return !agentId.IsNone(); }

    void OnActivate() override;
    void OnDeactivate() override;

private:
    friend class NavigationSystem;
    NavigationSystem* system = nullptr;
    NavAgentId agentId;
    glm::vec3 syncedPosition{0.0f};
    bool isStopped = false;
    bool hasDestination = false;
    glm::vec3 destination{0.0f};
    glm::vec3 velocity{0.0f};
};

}  // namespace bf
