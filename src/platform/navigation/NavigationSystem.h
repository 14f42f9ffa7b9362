#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/SceneSystem.h"
#include "platform/navigation/NavCrowd.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavMeshCache.h"
#include "platform/navigation/NavMeshAgent.h"

namespace bf {

// Bakes the navigation mesh from the active walkable colliders whenever that set changed (other
// ground was shown), and moves every agent's object with the crowd, turning it along its velocity.
class NavigationSystem final : public SceneSystem {
public:
    static constexpr int kMaxAgents = 256;
    // Sizes the crowd's neighbour grid (cells three times this wide); the units are narrower.
    static constexpr float kMaxAgentRadius = 1.0f;
    static constexpr float kMinTurnSpeed = 0.1f;       // units per second
    static constexpr float kTurnSpeedFraction = 0.2f;  // of the agent's own speed
    static NavigationSystem* Of(const Scene& scene);

    explicit NavigationSystem(NavMeshSettings settings = DefaultSettings());
    static NavMeshSettings DefaultSettings();

    void MarkDirty() { dirty = true; }
    // Walkable colliders on these layers stay out of the bakes from now on (ground shown but not to be
    // walked, such as the shallows once a walkway is laid across them); the next bake takes it in. A
    // scene load clears it.
    void SetExcludedLayers(uint32_t mask);
    uint32_t ExcludedLayers() const { return excludedLayers; }
    // Bakes now if the walkable set changed; returns whether a mesh is there.
    bool EnsureMesh(Scene& scene);
    const NavMesh* Mesh() const { return mesh.get(); }
    // Meshes made for a changed walkable set; of those, the ones copied from an earlier bake of the same
    // input (a level started again).
    int BakeCount() const { return bakeCount; }
    int ReusedBakeCount() const { return bakes.Hits(); }
    // Of the others, the ones copied from the build's baked meshes (NavMeshBakeFile).
    int BakedFileCopyCount() const { return bakes.BakedFileHits(); }
    const std::string& LastError() const { return lastError; }

    void Register(NavMeshAgent& agent);
    void Unregister(NavMeshAgent& agent);
    bool SetDestination(NavMeshAgent& agent, glm::vec3 target);
    void Stop(NavMeshAgent& agent);

    void LateUpdate(Scene& scene, float deltaTime) override;
    void OnUnload(Scene& scene) override;
    // A walkable collider that comes or goes changes the mesh to bake.
    void OnComponentActivated(Scene& scene, Component& component) override;
    void OnComponentDeactivated(Scene& scene, Component& component) override;

private:
    void Bake(Scene& scene);
    void Place(NavMeshAgent& agent);

    NavMeshSettings settings;
    NavMeshCache bakes;
    std::unique_ptr<NavMesh> mesh;
    std::unique_ptr<NavCrowd> crowd;
    std::vector<Ref<NavMeshAgent>> agents;
    Scene* scene = nullptr;
    bool dirty = true;
    uint32_t excludedLayers = 0;
    int bakeCount = 0;
    std::string lastError;
};

}  // namespace bf
