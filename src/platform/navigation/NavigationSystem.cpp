/*
 * Keeps one mesh and one crowd, and rebuilds both when the dirty flag is set. Changes to walkable
 * components or excluded layers only set that flag; the bake itself runs later, from LateUpdate or
 * from SetDestination. A frame first carries moves made by other code into the crowd, then steps
 * the crowd, then writes its positions back to the objects. An agent's syncedPosition tells the
 * two directions apart, and an empty agentId means that it has no place in the crowd yet.
 */
#include "platform/navigation/NavigationSystem.h"

#include <algorithm>

#include "platform/core/Scene.h"
#include "platform/log/Log.h"
#include "platform/navigation/NavGeometry.h"
#include "platform/navigation/NavWalkableBox.h"
#include "platform/navigation/RotateTowards.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CylinderCollider.h"

namespace bf {

NavigationSystem* NavigationSystem::Of(const Scene& scene) { return scene.GetSystem<NavigationSystem>(); }

NavMeshSettings NavigationSystem::DefaultSettings()
{
    NavMeshSettings s;
    // Agents are narrow and their paths may run close to a platform's edge: erode little.
    s.agentRadius = 0.3f;
    s.agentHeight = 1.0f;
    return s;
}

NavigationSystem::NavigationSystem(NavMeshSettings settings) : settings(settings) {}

void NavigationSystem::Bake(Scene& s)
{
    // Cleared before anything can fail, so input that gives no mesh is not baked again every frame
    // but waits for the next change.
    dirty = false;
    NavGeometry geometry;
    for (const auto& o : s.Objects()) {
        if (o->IsDestroyed() || !o->ActiveInHierarchy()) {
            continue;  // ground destroyed this frame is not the ground being shown
        }
        const glm::mat4 world = o->transform.LocalToWorld();
        // Taken ahead of the layer test, so the excluded layers keep out colliders but not these
        // boxes.
        for (const NavWalkableBox* box : o->GetComponents<NavWalkableBox>()) {
            if (box->IsActiveAndEnabled()) {
                geometry.AddBox(world, box->size, box->center);
            }
        }
        // The range test comes first because shifting by 32 or more, or by a negative layer, is
        // undefined. Layer 3 tests bit value 8; a layer outside 0 to 31 has no bit and is not
        // excluded.
        if (o->layer >= 0 && o->layer < 32 && (excludedLayers & (1u << uint32_t(o->layer))) != 0) {
            continue;
        }
        for (Collider* c : o->GetComponents<Collider>()) {
            if (!c->walkable || !c->IsActiveAndEnabled()) {
                continue;
            }
            // Only boxes and cylinders add ground; another shape marked walkable adds nothing.
            if (auto* box = dynamic_cast<BoxCollider*>(c)) {
                geometry.AddBox(world, box->size, box->center);
            } else if (auto* cylinder = dynamic_cast<CylinderCollider*>(c)) {
                geometry.AddCylinder(world, cylinder->radius, cylinder->height, cylinder->center);
            }
        }
    }
    // Agents hold places in the old crowd; take them out before it goes.
    for (const auto& ref : agents) {
        if (NavMeshAgent* a = ref.Get()) {
            a->agentId = {};
        }
    }
    // The crowd was built on the mesh, so it goes first.
    crowd.reset();
    mesh.reset();
    // With no ground there is neither mesh nor crowd, and the agents stay registered without a
    // place.
    if (geometry.IsEmpty()) {
        return;
    }
    auto baked = bakes.Bake(geometry, settings);
    if (!baked) {
        const std::string error = baked.GetErrors().front().ToString();
        // The same error as last time is not logged again.
        if (error != lastError) {
            Log::Warning("navigation: the walkable colliders gave no mesh: " + error);
        }
        lastError = error;
        return;
    }
    mesh = std::move(baked).Value();
    ++bakeCount;
    crowd = std::make_unique<NavCrowd>(*mesh, kMaxAgents, kMaxAgentRadius);
    // The new crowd knows nobody, so each living agent joins again from where its object stands
    // and takes its destination along.
    for (const auto& ref : agents) {
        if (NavMeshAgent* a = ref.Get()) {
            Place(*a);
        }
    }
}

bool NavigationSystem::EnsureMesh(Scene& s)
{
    if (dirty) {
        Bake(s);
    }
    return crowd != nullptr;
}

void NavigationSystem::Place(NavMeshAgent& agent)
{
    if (!crowd) {
        return;
    }
    NavAgentParams params;
    params.radius = agent.radius;
    params.height = agent.height;
    params.maxSpeed = agent.speed;
    params.maxAcceleration = agent.acceleration;
    params.separationWeight = agent.separationWeight;
    const glm::vec3 position = agent.GetTransform().GetPosition();
    agent.agentId = crowd->AddAgent(position, params);
    if (agent.agentId.IsNone()) {
        return;
    }
    // Remembered so that the next LateUpdate does not take the starting place for a move by other
    // code and warp the agent.
    agent.syncedPosition = position;
    if (agent.hasDestination) {
        crowd->SetDestination(agent.agentId, agent.destination);
    }
    // Comes after the destination, so an agent that was stopped ends up stopped in the new crowd
    // too.
    if (agent.isStopped) {
        crowd->Stop(agent.agentId);
    }
}

void NavigationSystem::Register(NavMeshAgent& agent)
{
    agent.system = this;
    agents.push_back(&agent);
    // The scene is unknown until the first LateUpdate, and a dirty mesh is about to be replaced
    // along with its crowd.
    if (scene && !dirty) {
        Place(agent);
    }
    // Otherwise the agent joins at the next bake, from wherever its object stands then.
}

void NavigationSystem::Unregister(NavMeshAgent& agent)
{
    if (crowd && !agent.agentId.IsNone()) {
        crowd->RemoveAgent(agent.agentId);
    }
    agent.agentId = {};
    agent.system = nullptr;
    std::erase(agents, Ref<NavMeshAgent>(&agent));
}

bool NavigationSystem::SetDestination(NavMeshAgent& agent, glm::vec3 target)
{
    // Stored before anything can fail, so a later Place can still hand the target to the crowd.
    agent.destination = target;
    agent.hasDestination = true;
    if (scene) {
        // This may replace the crowd and give the agent a new id, so the id is looked at only
        // afterwards.
        EnsureMesh(*scene);
    }
    if (crowd && agent.agentId.IsNone()) {
        // Place passes on the destination stored above, so no second call is needed.
        Place(agent);
        return !agent.agentId.IsNone();
    }
    if (!crowd || agent.agentId.IsNone()) {
        return false;
    }
    if (!crowd->SetDestination(agent.agentId, target)) {
        return false;
    }
    // Keeps the point the crowd settled on, which is then the one used when the agent is placed
    // again.
    if (auto snapped = crowd->GetDestination(agent.agentId)) {
        agent.destination = *snapped;
    }
    return true;
}

void NavigationSystem::Stop(NavMeshAgent& agent)
{
    agent.isStopped = true;
    agent.velocity = glm::vec3(0.0f);
    if (crowd && !agent.agentId.IsNone()) {
        crowd->Stop(agent.agentId);
    }
}

void NavigationSystem::LateUpdate(Scene& s, float deltaTime)
{
    // Set ahead of the early returns, because Register and SetDestination depend on it.
    scene = &s;
    if (agents.empty()) {
        return;
    }
    // While nobody is going anywhere a changed walkable set can wait: walkable ground laid piece by
    // piece would otherwise rebake the mesh at every piece. The first destination bakes it.
    const bool anyMoving = std::any_of(agents.begin(), agents.end(), [](const Ref<NavMeshAgent>& r) {
        const NavMeshAgent* a = r.Get();
        return a && a->hasDestination && !a->isStopped;
    });
    // The wait needs an existing crowd; without one the bake goes ahead even if nobody is moving.
    if (dirty && !anyMoving && crowd) {
        return;
    }
    if (!EnsureMesh(s)) {
        return;
    }
    // Code may have placed an agent's object (a clone put on its spawn point): the
    // crowd follows the object then, not the other way round.
    for (const auto& ref : agents) {
        NavMeshAgent* a = ref.Get();
        if (!a) {
            continue;
        }
        if (a->agentId.IsNone()) {
            Place(*a);
            continue;
        }
        const glm::vec3 p = a->GetTransform().GetPosition();
        // An exact comparison is enough, since syncedPosition holds what the transform itself
        // returned after the last write.
        if (p != a->syncedPosition) {
            crowd->Warp(a->agentId, p);
            a->syncedPosition = p;
        }
    }
    crowd->Update(deltaTime);
    for (const auto& ref : agents) {
        NavMeshAgent* a = ref.Get();
        if (!a || a->agentId.IsNone() || !a->IsActiveAndEnabled()) {
            continue;
        }
        Transform& t = a->GetTransform();
        const glm::vec3 position = crowd->GetPosition(a->agentId);
        a->velocity = crowd->GetVelocity(a->agentId);
        t.SetPosition(position);
        // Read back instead of copying position: the transform may round what it was given, and
        // the difference would look like a move next frame.
        a->syncedPosition = t.GetPosition();
        // The crowd settles an arrived agent with tiny nudges; turning after those would spin it on
        // the spot, so only a real walk turns the object.
        const glm::vec2 horizontal(a->velocity.x, a->velocity.z);
        // The larger limit counts: at speed 3.5 the agent must exceed 0.7 to turn, while at speed
        // 0.2 the fraction gives 0.04 and the fixed 0.1 takes over.
        if (glm::length(horizontal) > std::max(kMinTurnSpeed, kTurnSpeedFraction * a->speed)) {
            t.SetRotation(RotateTowards(t.GetRotation(), a->velocity, a->angularSpeed, deltaTime));
        }
    }
}

void NavigationSystem::OnUnload(Scene&)
{
    // The cached bakes stay, so loading the same ground again can copy its mesh.
    crowd.reset();
    mesh.reset();
    dirty = true;
    excludedLayers = 0;
}

void NavigationSystem::SetExcludedLayers(uint32_t mask)
{
    // Setting the same mask again costs no bake.
    if (mask != excludedLayers) {
        excludedLayers = mask;
        MarkDirty();
    }
}

namespace {

// The walkable flag is read only when a component comes or goes; changing it in between does not
// mark the mesh dirty.
bool ShapesTheMesh(Component& component)
{
    if (auto* collider = dynamic_cast<Collider*>(&component)) {
        return collider->walkable;
    }
    return dynamic_cast<NavWalkableBox*>(&component) != nullptr;
}

}  // namespace

void NavigationSystem::OnComponentActivated(Scene&, Component& component)
{
    if (ShapesTheMesh(component)) {
        MarkDirty();
    }
}

void NavigationSystem::OnComponentDeactivated(Scene&, Component& component)
{
    if (ShapesTheMesh(component)) {
        MarkDirty();
    }
}

}  // namespace bf
