#pragma once
#include <optional>
#include <vector>
#include <glm/vec3.hpp>

#include "platform/navigation/NavAgentId.h"
#include "platform/navigation/NavAgentParams.h"
#include "platform/navigation/NavMesh.h"

class dtCrowd;

namespace bf {

// Agents on one baked mesh, steered by DetourCrowd with obstacle avoidance and separation. The mesh
// must outlive the crowd. Calls on an id that no longer resolves do nothing, and queries on one
// return zero.
class NavCrowd {
public:
    // Destinations off the mesh are snapped to the nearest polygon within this reach.
    static constexpr float kDestinationReach = 20.0f;
    // Spawn and warp points must lie this close to the mesh.
    static constexpr float kPlacementReach = 2.0f;

    // maxAgentRadius sizes the neighbour grid; agents may be larger at some cost.
    NavCrowd(const NavMesh& mesh, int maxAgents, float maxAgentRadius);
    ~NavCrowd();
    NavCrowd(const NavCrowd&) = delete;
    NavCrowd& operator=(const NavCrowd&) = delete;

    // None when the crowd is full or no mesh lies within kPlacementReach of position.
    NavAgentId AddAgent(const glm::vec3& position, const NavAgentParams& params);
    void RemoveAgent(NavAgentId id);
    bool IsValid(NavAgentId id) const;
    int AgentCount() const { return liveAgents; }
    int MaxAgents() const { return maxAgents; }
    void SetParams(NavAgentId id, const NavAgentParams& params);

    // Heads for the nearest point on the mesh to point. A stopped agent keeps the destination and does
    // not move until Resume. False, with nothing changed, when no mesh is within kDestinationReach.
    bool SetDestination(NavAgentId id, const glm::vec3& point);
    // The point on the mesh the agent heads for, if it has one.
    std::optional<glm::vec3> GetDestination(NavAgentId id) const;
    // Drops the agent's move target and velocity; it stays put (neighbours may still nudge it apart).
    void Stop(NavAgentId id);
    void Resume(NavAgentId id);
    bool IsStopped(NavAgentId id) const;
    // Teleports onto the mesh near position, keeping destination and stopped state. False, with the
    // agent left where it was, when no mesh is within kPlacementReach.
    bool Warp(NavAgentId id, const glm::vec3& position);

    void Update(float dt);

    glm::vec3 GetPosition(NavAgentId id) const;
    glm::vec3 GetVelocity(NavAgentId id) const;

private:
    struct AgentSlot {
        uint32_t generation = 1;
        bool alive = false;
        int crowdIndex = -1;
        NavAgentParams params;
        bool hasDestination = false;
        glm::vec3 destination{0.0f};
        unsigned int destinationRef = 0;  // dtPolyRef
        bool stopped = false;
    };

    AgentSlot* Find(NavAgentId id);
    const AgentSlot* Find(NavAgentId id) const;
    bool Snap(const glm::vec3& point, float reach, glm::vec3& snapped, unsigned int& ref) const;
    int AddToCrowd(const glm::vec3& position, const NavAgentParams& params);
    void RequestMove(AgentSlot& slot);

    dtCrowd* crowd = nullptr;
    int maxAgents = 0;
    int liveAgents = 0;
    std::vector<AgentSlot> slots;
    std::vector<uint32_t> freeSlots;
};

}  // namespace bf
