#pragma once
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Handle.h"

namespace bf {

class Scene;
class GameManager;

// How well the marching units keep to the bridge. A unit marches from its release until it dies or
// arrives at its final target; a marching unit-frame is off the bridge when the unit stands more than
// kOffBridgeUnits (across the ground) from the polyline through the bridge points, out over the
// water. A unit on an island (walking from its spawn point to the bridge head, or from the far end
// onto the other island) stands on land where no bridge is meant to be; those frames are counted
// apart, in the share off the bridge anywhere.
class BridgeKeeping {
public:
    static constexpr float kOffBridgeUnits = 1.0f;

    // Call once per frame after Scene::RunFrame while the march is on.
    void Observe(Scene& scene, const GameManager& manager);

    int64_t MarchingFrames() const { return marching; }
    int64_t OffBridgeFrames() const { return offBridge; }
    int64_t OffBridgeAnywhereFrames() const { return offAnywhere; }
    // Shares of the marching unit-frames, 0 when there were none.
    float OffBridgeShare() const;
    float OffBridgeAnywhereShare() const;

    // Horizontal distance from p to the polyline through points; a single point is a polyline too.
    static float DistanceToPolyline(glm::vec3 p, const std::vector<glm::vec3>& points);

private:
    std::vector<Handle> arrived;  // units that reached their final target: no longer marching
    std::vector<glm::vec3> bridge;  // this frame's bridge points, kept to save an allocation a frame
    int64_t marching = 0;
    int64_t offBridge = 0;    // over the water
    int64_t offAnywhere = 0;  // over the water or on an island
};

}  // namespace bf
