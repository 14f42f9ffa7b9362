/*
 * Steers agents through a dtCrowd while callers hold ids that survive re-seating. An id names a
 * slot and a generation; Find resolves it, and the slot keeps the parameters, destination and
 * stopped flag that the crowd must be given again after Warp or Resume. Points from callers go
 * through Snap first, so the crowd is handed positions on the mesh, and destinations with their
 * polygon ref. Agents walk in Update; position and velocity queries read the crowd's own agent.
 */
#include "platform/navigation/NavCrowd.h"

#include <cassert>
#include <cstring>
#include <type_traits>

#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>

namespace bf {

// The header spells the type as unsigned int to stay free of Detour's headers. A Detour build with
// 64-bit refs would have them cut short in Snap and the slots, so it must not compile.
static_assert(std::is_same_v<dtPolyRef, unsigned int>, "NavCrowd stores polygon refs as unsigned int");

namespace {

// RecastDemo's four presets, from cheap to thorough; index = NavAvoidanceQuality.
void SetAvoidancePresets(dtCrowd& crowd)
{
    struct Sampling {
        unsigned char divs, rings, depth;
    };
    const Sampling presets[] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
    dtObstacleAvoidanceParams params;
    // Starts from the crowd's own preset 0, so fields not set below keep Detour's defaults. It is
    // a copy because the loop overwrites preset 0 first.
    std::memcpy(&params, crowd.getObstacleAvoidanceParams(0), sizeof(params));
    for (int i = 0; i < 4; i++) {
        params.velBias = 0.5f;
        params.adaptiveDivs = presets[i].divs;
        params.adaptiveRings = presets[i].rings;
        params.adaptiveDepth = presets[i].depth;
        crowd.setObstacleAvoidanceParams(i, &params);
    }
}

dtCrowdAgentParams ToDetour(const NavAgentParams& p)
{
    dtCrowdAgentParams d{};
    d.radius = p.radius;
    d.height = p.height;
    d.maxAcceleration = p.maxAcceleration;
    d.maxSpeed = p.maxSpeed;
    // Neighbours within 9 radii are avoided. Measured over 30 bot campaigns against 12 radii: the same
    // share of battles won and the same battle lengths, for about five sixths of the crowd's time.
    // 6 radii shortened the battles, the cheaper avoidance presets made them easier to win, and 8 or
    // fewer let five soldiers hold the last level.
    d.collisionQueryRange = p.radius * 9.0f;
    // How far along its path an agent looks for a straight shortcut: 15 units at the default
    // radius of 0.5.
    d.pathOptimizationRange = p.radius * 30.0f;
    d.separationWeight = p.separationWeight;
    d.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                    DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    d.obstacleAvoidanceType = static_cast<unsigned char>(p.avoidance);
    // The same filter Snap searches with, so a polygon it finds is one the agent may also path
    // over.
    d.queryFilterType = 0;
    return d;
}

}  // namespace

NavCrowd::NavCrowd(const NavMesh& mesh, int maxAgents, float maxAgentRadius) : maxAgents(maxAgents)
{
    crowd = dtAllocCrowd();
    bool ready = crowd && crowd->init(maxAgents, maxAgentRadius, mesh.GetDetourMesh());
    assert(ready && "crowd allocation failed");
    (void)ready;
    SetAvoidancePresets(*crowd);
}

NavCrowd::~NavCrowd() { dtFreeCrowd(crowd); }

NavCrowd::AgentSlot* NavCrowd::Find(NavAgentId id)
{
    // Index is slot + 1, so an index equal to slots.size() is still in range and names the last
    // slot.
    if (id.index == 0 || id.index > slots.size())
        return nullptr;
    AgentSlot& slot = slots[id.index - 1];
    // The generation check rejects the id of a removed agent even after its slot has a new owner.
    return slot.alive && slot.generation == id.generation ? &slot : nullptr;
}

const NavCrowd::AgentSlot* NavCrowd::Find(NavAgentId id) const { return const_cast<NavCrowd*>(this)->Find(id); }

bool NavCrowd::Snap(const glm::vec3& point, float reach, glm::vec3& snapped, unsigned int& ref) const
{
    const float center[3] = {point.x, point.y, point.z};
    const float extents[3] = {reach, reach, reach};
    float nearest[3];
    dtPolyRef found = 0;
    // The search can succeed and still find nothing, which shows as ref 0, so both are checked.
    // Reach is the half size of a box around the point, not a radius.
    if (dtStatusFailed(crowd->getNavMeshQuery()->findNearestPoly(center, extents, crowd->getFilter(0), &found, nearest)) ||
        found == 0)
        return false;
    snapped = glm::vec3(nearest[0], nearest[1], nearest[2]);
    ref = found;
    return true;
}

int NavCrowd::AddToCrowd(const glm::vec3& position, const NavAgentParams& params)
{
    const float pos[3] = {position.x, position.y, position.z};
    dtCrowdAgentParams detourParams = ToDetour(params);
    return crowd->addAgent(pos, &detourParams);
}

void NavCrowd::RequestMove(AgentSlot& slot)
{
    const float target[3] = {slot.destination.x, slot.destination.y, slot.destination.z};
    crowd->requestMoveTarget(slot.crowdIndex, slot.destinationRef, target);
}

NavAgentId NavCrowd::AddAgent(const glm::vec3& position, const NavAgentParams& params)
{
    if (liveAgents >= maxAgents)
        return {};
    glm::vec3 snapped;
    unsigned int ref = 0;
    if (!Snap(position, kPlacementReach, snapped, ref))
        return {};
    int crowdIndex = AddToCrowd(snapped, params);
    if (crowdIndex < 0)
        return {};

    // The steps that can fail are behind us, so a refused agent never costs a slot.
    uint32_t index;
    if (!freeSlots.empty()) {
        index = freeSlots.back();
        freeSlots.pop_back();
    } else {
        index = uint32_t(slots.size());
        slots.emplace_back();
    }
    // Bound only after emplace_back, which may move the slots in memory.
    AgentSlot& slot = slots[index];
    slot.alive = true;
    slot.crowdIndex = crowdIndex;
    slot.params = params;
    // A reused slot still holds its last owner's state, so both flags are reset; the generation is
    // left as RemoveAgent raised it.
    slot.hasDestination = false;
    slot.stopped = false;
    liveAgents++;
    // The first agent, in slot 0, gets {1, 1}; index 0 stays free to mean none.
    return NavAgentId{index + 1, slot.generation};
}

void NavCrowd::RemoveAgent(NavAgentId id)
{
    AgentSlot* slot = Find(id);
    if (!slot)
        return;
    crowd->removeAgent(slot->crowdIndex);
    slot->alive = false;
    slot->crowdIndex = -1;
    // Ends every id handed out for this agent: {1, 1} no longer matches once slot 0 is at
    // generation 2.
    slot->generation++;
    freeSlots.push_back(id.index - 1);
    liveAgents--;
}

bool NavCrowd::IsValid(NavAgentId id) const { return Find(id) != nullptr; }

void NavCrowd::SetParams(NavAgentId id, const NavAgentParams& params)
{
    AgentSlot* slot = Find(id);
    if (!slot)
        return;
    // Kept because Warp builds the new crowd agent from the slot's parameters.
    slot->params = params;
    dtCrowdAgentParams detourParams = ToDetour(params);
    crowd->updateAgentParameters(slot->crowdIndex, &detourParams);
}

bool NavCrowd::SetDestination(NavAgentId id, const glm::vec3& point)
{
    AgentSlot* slot = Find(id);
    if (!slot)
        return false;
    glm::vec3 snapped;
    unsigned int ref = 0;
    if (!Snap(point, kDestinationReach, snapped, ref))
        return false;
    slot->hasDestination = true;
    slot->destination = snapped;
    slot->destinationRef = ref;
    // While the agent is stopped only the slot knows the new destination; Resume passes it to the
    // crowd.
    if (!slot->stopped)
        RequestMove(*slot);
    return true;
}

std::optional<glm::vec3> NavCrowd::GetDestination(NavAgentId id) const
{
    const AgentSlot* slot = Find(id);
    if (!slot || !slot->hasDestination)
        return std::nullopt;
    return slot->destination;
}

void NavCrowd::Stop(NavAgentId id)
{
    AgentSlot* slot = Find(id);
    if (!slot)
        return;
    slot->stopped = true;
    crowd->resetMoveTarget(slot->crowdIndex);
    // resetMoveTarget leaves the current velocity to decay under maxAcceleration; a stop is immediate.
    dtCrowdAgent* agent = crowd->getEditableAgent(slot->crowdIndex);
    // The current velocity, the desired one and the one adjusted by avoidance; all three are
    // cleared so that none carries the agent on.
    for (float* v : {agent->vel, agent->dvel, agent->nvel})
        v[0] = v[1] = v[2] = 0.0f;
}

void NavCrowd::Resume(NavAgentId id)
{
    AgentSlot* slot = Find(id);
    // An agent that is not stopped keeps its present move request instead of having its path
    // planned again.
    if (!slot || !slot->stopped)
        return;
    slot->stopped = false;
    if (slot->hasDestination)
        RequestMove(*slot);
}

bool NavCrowd::IsStopped(NavAgentId id) const
{
    const AgentSlot* slot = Find(id);
    return slot && slot->stopped;
}

bool NavCrowd::Warp(NavAgentId id, const glm::vec3& position)
{
    AgentSlot* slot = Find(id);
    if (!slot)
        return false;
    glm::vec3 snapped;
    unsigned int ref = 0;
    // Must come before removeAgent: once the old crowd agent is gone, a failed snap could not
    // leave it in place.
    if (!Snap(position, kPlacementReach, snapped, ref))
        return false;
    // DetourCrowd has no teleport: re-seat the agent. Its crowd index may change; its id does not.
    crowd->removeAgent(slot->crowdIndex);
    slot->crowdIndex = AddToCrowd(snapped, slot->params);
    assert(slot->crowdIndex >= 0 && "a freed crowd slot must be reusable at once");
    // The new crowd agent starts at rest with no target, so the move is requested again. A stopped
    // agent gets its target from Resume.
    if (slot->hasDestination && !slot->stopped)
        RequestMove(*slot);
    return true;
}

void NavCrowd::Update(float dt)
{
    // With a zero or negative step the crowd is left untouched, so GetVelocity goes on reporting
    // the last velocity.
    if (dt > 0.0f)
        crowd->update(dt, nullptr);
}

glm::vec3 NavCrowd::GetPosition(NavAgentId id) const
{
    const AgentSlot* slot = Find(id);
    // Zero may also be a real position; IsValid tells the two apart.
    if (!slot)
        return glm::vec3(0.0f);
    const float* p = crowd->getAgent(slot->crowdIndex)->npos;
    return glm::vec3(p[0], p[1], p[2]);
}

glm::vec3 NavCrowd::GetVelocity(NavAgentId id) const
{
    const AgentSlot* slot = Find(id);
    if (!slot)
        return glm::vec3(0.0f);
    const float* v = crowd->getAgent(slot->crowdIndex)->vel;
    return glm::vec3(v[0], v[1], v[2]);
}

}  // namespace bf
