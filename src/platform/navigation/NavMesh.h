#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <glm/vec3.hpp>

#include "platform/core/Result.h"
#include "platform/navigation/NavGeometry.h"
#include "platform/navigation/NavMeshSettings.h"

class dtNavMesh;
class dtNavMeshQuery;

namespace bf {

// A single-tile navigation mesh baked with Recast and queried with Detour. Immutable once baked:
// crowds hold it by reference, so bake a new one (and new crowds) when the ground changes.
class NavMesh {
public:
    // Which triangles go into Recast's heightfield. Both give the same mesh; every triangle is there to
    // show that.
    enum class Rasterise { ReachingFloors, EveryTriangle };
    // Fails for empty, degenerate, unwalkable or oversized input and for settings out of range; bad
    // input never crashes the bake.
    static Result<std::unique_ptr<NavMesh>> Bake(const NavGeometry& geometry, const NavMeshSettings& settings,
                                                 Rasterise rasterise = Rasterise::ReachingFloors);
    // A baked mesh's Detour tile as its bake made it, with what the mesh was baked for.
    struct Tile {
        std::shared_ptr<const std::vector<unsigned char>> data;
        NavMeshSettings settings;
        int polygonCount = 0;
    };
    Tile GetTile() const { return {tileData, settings, polygonCount}; }
    // The same mesh again, without any Recast work: its polygon refs equal the original's.
    static Result<std::unique_ptr<NavMesh>> FromTile(const Tile& tile);
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // The nearest point on the mesh among polygons within halfExtents of point.
    std::optional<glm::vec3> FindNearestPoint(const glm::vec3& point, const glm::vec3& halfExtents) const;
    // Whether an agent can walk all the way between the polygons nearest the two points (each within
    // halfExtents of its point), not merely to the point nearest the goal that it can reach.
    bool Connects(const glm::vec3& from, const glm::vec3& to, const glm::vec3& halfExtents) const;
    int PolygonCount() const { return polygonCount; }
    const NavMeshSettings& GetSettings() const { return settings; }
    dtNavMesh* GetDetourMesh() const { return mesh; }

private:
    NavMesh() = default;

    // Detour fixes its tile up in place once it holds it: these are the bytes as the bake left them,
    // shared by every mesh made from them.
    std::shared_ptr<const std::vector<unsigned char>> tileData;
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    NavMeshSettings settings;
    int polygonCount = 0;
};

}  // namespace bf
