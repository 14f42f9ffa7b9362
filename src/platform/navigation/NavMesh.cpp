#include "platform/navigation/NavMesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

namespace bf {

namespace {

constexpr unsigned short kWalkFlag = 1;  // Detour's default filter passes only polygons with a flag set
constexpr int kQueryNodes = 2048;
constexpr int kMaxVertsPerPoly = 6;
// A grid past this is a content fault (a stray vertex far away), not a level: refuse rather than
// allocate gigabytes.
constexpr long long kMaxGridCells = 1LL << 24;
constexpr int kMaxGridSide = 0xfff0;  // Detour stores vertex cells in 16 bits

class BakeContext : public rcContext {
public:
    // Errors are logged; the step timers would only be read by a profiler.
    BakeContext() : rcContext(true) { enableTimer(false); }
    std::string lastError;

protected:
    void doLog(const rcLogCategory category, const char* message, const int length) override
    {
        if (category == RC_LOG_ERROR)
            lastError.assign(message, size_t(std::max(length, 0)));
    }
};

struct RecastDeleter {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <class T>
using RecastPtr = std::unique_ptr<T, RecastDeleter>;

bool Finite(float v) { return std::isfinite(v); }

Result<void> CheckSettings(const NavMeshSettings& s)
{
    const float values[] = {s.cellSize,       s.cellHeight,        s.agentRadius,      s.agentHeight,
                            s.agentMaxClimb,  s.agentMaxSlopeDegrees, s.regionMinSize, s.regionMergeSize,
                            s.edgeMaxLength,  s.edgeMaxErrorCells, s.detailSampleCells, s.detailMaxErrorCells};
    if (!std::all_of(std::begin(values), std::end(values), Finite))
        return Error{"", "navigation settings", "settings hold a value that is not a finite number"};
    if (s.cellSize <= 0.0f || s.cellHeight <= 0.0f)
        return Error{"", "navigation settings", "cell size and cell height must be positive"};
    if (s.agentHeight <= 0.0f || s.agentRadius < 0.0f || s.agentMaxClimb < 0.0f)
        return Error{"", "navigation settings", "agent height must be positive, agent radius and climb not negative"};
    if (s.agentMaxSlopeDegrees < 0.0f || s.agentMaxSlopeDegrees >= 90.0f)
        return Error{"", "navigation settings", "agent slope must be in [0, 90) degrees"};
    if (s.regionMinSize < 0.0f || s.regionMergeSize < 0.0f || s.edgeMaxLength < 0.0f || s.edgeMaxErrorCells < 0.0f ||
        s.detailMaxErrorCells < 0.0f)
        return Error{"", "navigation settings", "region, edge and detail settings must not be negative"};
    // Recast's detail pass crashes or never ends below one cell (recastnavigation issue 650).
    if (s.detailSampleCells < 1.0f)
        return Error{"", "navigation settings", "detail sample spacing must be at least one cell"};
    return {};
}

// Recast takes these counts as ints: clamp in double first, as a huge setting must not wrap.
int Cells(double value, double limit) { return int(std::clamp(value, 0.0, limit)); }

// Floors inside a solid (the ground under a raised platform) are closed pockets no agent can reach; left in,
// they would catch destinations and spawn points snapped to the nearest polygon.
void ClearBuriedFloors(const NavGeometry& geometry, rcCompactHeightfield& chf)
{
    for (const NavSolid& solid : geometry.Solids()) {
        int x0 = std::max(0, int(std::floor((solid.boundsMin.x - chf.bmin[0]) / chf.cs)));
        int z0 = std::max(0, int(std::floor((solid.boundsMin.z - chf.bmin[2]) / chf.cs)));
        int x1 = std::min(chf.width - 1, int(std::floor((solid.boundsMax.x - chf.bmin[0]) / chf.cs)));
        int z1 = std::min(chf.height - 1, int(std::floor((solid.boundsMax.z - chf.bmin[2]) / chf.cs)));
        for (int z = z0; z <= z1; z++) {
            for (int x = x0; x <= x1; x++) {
                const rcCompactCell& cell = chf.cells[x + z * chf.width];
                for (unsigned i = cell.index, end = cell.index + cell.count; i < end; i++) {
                    if (chf.areas[i] == RC_NULL_AREA)
                        continue;
                    // Half a cell above the floor: a floor on the solid's top face lies at or above the
                    // face (rasterising rounds up) and so stays outside.
                    glm::vec3 probe(chf.bmin[0] + (float(x) + 0.5f) * chf.cs,
                                    chf.bmin[1] + (float(chf.spans[i].y) + 0.5f) * chf.ch,
                                    chf.bmin[2] + (float(z) + 0.5f) * chf.cs);
                    if (solid.Contains(probe))
                        chf.areas[i] = RC_NULL_AREA;
                }
            }
        }
    }
}

// Triangles lying wholly lower than every walkable triangle by more than a climb (the undersides of
// islands standing in water) cannot change the mesh. Their spans are unwalkable and lie under every
// walkable span, too far below one to merge into it or to be stepped down to; the ledge filter then
// sees such a column exactly as it sees the open space under the lowest span, and no walkable span has
// its clearance set by them, as none lies lower. The margin takes the cell rounding of both heights.
// False, with nothing to leave out, when no triangle is walkable or none lies that low.
bool KeepTrianglesReachingFloors(const std::vector<float>& verts, const std::vector<int>& tris,
                                 const std::vector<unsigned char>& areas, int walkableClimb, float cellHeight,
                                 std::vector<int>& kept, std::vector<unsigned char>& keptAreas)
{
    const size_t count = areas.size();
    auto y = [&](size_t triangle, int corner) { return verts[size_t(tris[triangle * 3 + size_t(corner)]) * 3 + 1]; };
    float lowestFloor = std::numeric_limits<float>::infinity();
    for (size_t t = 0; t < count; t++) {
        if (areas[t] != RC_NULL_AREA)
            lowestFloor = std::min({lowestFloor, y(t, 0), y(t, 1), y(t, 2)});
    }
    if (!std::isfinite(lowestFloor))
        return false;
    const float below = lowestFloor - float(walkableClimb + 3) * cellHeight;
    auto reaches = [&](size_t t) { return std::max({y(t, 0), y(t, 1), y(t, 2)}) >= below; };
    size_t reaching = 0;
    for (size_t t = 0; t < count; t++)
        reaching += reaches(t) ? 1 : 0;
    if (reaching == count)
        return false;
    kept.clear();
    keptAreas.clear();
    kept.reserve(reaching * 3);
    keptAreas.reserve(reaching);
    for (size_t t = 0; t < count; t++) {
        if (reaches(t)) {
            kept.insert(kept.end(), tris.begin() + std::ptrdiff_t(t * 3), tris.begin() + std::ptrdiff_t(t * 3 + 3));
            keptAreas.push_back(areas[t]);
        }
    }
    return true;
}

}  // namespace

NavMesh::~NavMesh()
{
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
}

Result<std::unique_ptr<NavMesh>> NavMesh::Bake(const NavGeometry& geometry, const NavMeshSettings& settings,
                                               Rasterise rasterise)
{
    if (Result<void> checked = CheckSettings(settings); !checked) {
        return checked.GetErrors();
    }
    if (geometry.IsEmpty()) {
        return Error{"", "", "navigation geometry is empty"};
    }
    const std::vector<float>& verts = geometry.Vertices();
    const std::vector<int>& tris = geometry.Triangles();
    if (!std::all_of(verts.begin(), verts.end(), Finite)) {
        return Error{"", "", "navigation geometry holds a vertex that is not a finite number"};
    }
    const int vertexCount = int(verts.size() / 3);
    const int triangleCount = int(tris.size() / 3);

    rcConfig cfg{};
    cfg.cs = settings.cellSize;
    cfg.ch = settings.cellHeight;
    cfg.walkableSlopeAngle = settings.agentMaxSlopeDegrees;
    cfg.walkableHeight = std::max(1, Cells(std::ceil(double(settings.agentHeight) / cfg.ch), RC_SPAN_MAX_HEIGHT));
    cfg.walkableClimb = Cells(std::floor(double(settings.agentMaxClimb) / cfg.ch), RC_SPAN_MAX_HEIGHT);
    cfg.walkableRadius = Cells(std::ceil(double(settings.agentRadius) / cfg.cs), kMaxGridSide);
    cfg.maxEdgeLen = Cells(double(settings.edgeMaxLength) / cfg.cs, kMaxGridSide);
    cfg.maxSimplificationError = settings.edgeMaxErrorCells * cfg.cs;
    cfg.minRegionArea = Cells(double(settings.regionMinSize) * settings.regionMinSize, double(kMaxGridCells));
    cfg.mergeRegionArea = Cells(double(settings.regionMergeSize) * settings.regionMergeSize, double(kMaxGridCells));
    cfg.maxVertsPerPoly = kMaxVertsPerPoly;
    cfg.detailSampleDist = cfg.cs * settings.detailSampleCells;
    cfg.detailSampleMaxError = cfg.ch * settings.detailMaxErrorCells;
    rcCalcBounds(verts.data(), vertexCount, cfg.bmin, cfg.bmax);
    // Room above the highest floor for the agent's clearance.
    cfg.bmax[1] += settings.agentHeight;

    double gridWidth = std::ceil(double(cfg.bmax[0] - cfg.bmin[0]) / cfg.cs);
    double gridHeight = std::ceil(double(cfg.bmax[2] - cfg.bmin[2]) / cfg.cs);
    double gridLayers = std::ceil(double(cfg.bmax[1] - cfg.bmin[1]) / cfg.ch);
    if (gridWidth < 1.0 || gridHeight < 1.0) {
        return Error{"", "", "navigation geometry has no horizontal extent"};
    }
    if (gridWidth > kMaxGridSide || gridHeight > kMaxGridSide || gridWidth * gridHeight > double(kMaxGridCells) ||
        gridLayers >= RC_SPAN_MAX_HEIGHT) {
        return Error{"", "", "navigation geometry is too large for one tile at this cell size"};
    }
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    if (cfg.width < 1 || cfg.height < 1) {
        return Error{"", "", "navigation geometry is narrower than one cell"};
    }

    BakeContext ctx;
    auto fail = [&](const char* step) {
        return Error{"", "", std::string("navigation bake failed at ") + step +
                                 (ctx.lastError.empty() ? "" : ": " + ctx.lastError)};
    };

    RecastPtr<rcHeightfield> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return fail("heightfield");
    std::vector<unsigned char> areas(size_t(triangleCount), 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), vertexCount, tris.data(), triangleCount,
                            areas.data());
    std::vector<int> kept;
    std::vector<unsigned char> keptAreas;
    const int* rasterised = tris.data();
    const unsigned char* rasterisedAreas = areas.data();
    int rasterisedCount = triangleCount;
    if (rasterise == Rasterise::ReachingFloors &&
        KeepTrianglesReachingFloors(verts, tris, areas, cfg.walkableClimb, cfg.ch, kept, keptAreas)) {
        rasterised = kept.data();
        rasterisedAreas = keptAreas.data();
        rasterisedCount = int(keptAreas.size());
    }
    // Every vertex still bounds the grid (cfg.bmin above), so the cells are those of the whole input.
    if (!rcRasterizeTriangles(&ctx, verts.data(), vertexCount, rasterised, rasterisedAreas, rasterisedCount, *solid,
                              cfg.walkableClimb))
        return fail("rasterisation");
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    RecastPtr<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
        return fail("compact heightfield");
    solid.reset();
    // Before erosion, so that agents also keep their radius away from a solid's sides.
    ClearBuriedFloors(geometry, *chf);
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf))
        return fail("erosion");
    if (!rcBuildDistanceField(&ctx, *chf))
        return fail("distance field");
    if (!rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea))
        return fail("regions");

    RecastPtr<rcContourSet> contours(rcAllocContourSet());
    if (!contours || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours))
        return fail("contours");
    RecastPtr<rcPolyMesh> polys(rcAllocPolyMesh());
    if (!polys || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *polys))
        return fail("polygon mesh");
    RecastPtr<rcPolyMeshDetail> detail(rcAllocPolyMeshDetail());
    if (!detail || !rcBuildPolyMeshDetail(&ctx, *polys, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *detail))
        return fail("detail mesh");
    if (polys->npolys == 0) {
        return Error{"", "", "navigation geometry has no walkable surface for this agent"};
    }
    for (int i = 0; i < polys->npolys; i++)
        polys->flags[i] = polys->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

    dtNavMeshCreateParams params{};
    params.verts = polys->verts;
    params.vertCount = polys->nverts;
    params.polys = polys->polys;
    params.polyAreas = polys->areas;
    params.polyFlags = polys->flags;
    params.polyCount = polys->npolys;
    params.nvp = polys->nvp;
    params.detailMeshes = detail->meshes;
    params.detailVerts = detail->verts;
    params.detailVertsCount = detail->nverts;
    params.detailTris = detail->tris;
    params.detailTriCount = detail->ntris;
    params.walkableHeight = settings.agentHeight;
    params.walkableRadius = settings.agentRadius;
    params.walkableClimb = settings.agentMaxClimb;
    rcVcopy(params.bmin, polys->bmin);
    rcVcopy(params.bmax, polys->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;

    unsigned char* data = nullptr;
    int dataSize = 0;
    if (!dtCreateNavMeshData(&params, &data, &dataSize))
        return fail("Detour data (too many vertices or polygons for one tile)");
    Tile tile{std::make_shared<const std::vector<unsigned char>>(data, data + dataSize), settings, polys->npolys};
    dtFree(data);
    return FromTile(tile);
}

Result<std::unique_ptr<NavMesh>> NavMesh::FromTile(const Tile& tile)
{
    auto fail = [](const char* step) { return Error{"", "", std::string("navigation bake failed at ") + step}; };
    if (!tile.data || tile.data->empty())
        return fail("Detour data (none)");
    const int size = int(tile.data->size());
    auto* data = static_cast<unsigned char*>(dtAlloc(size_t(size), DT_ALLOC_PERM));
    if (!data)
        return fail("Detour data");
    std::memcpy(data, tile.data->data(), size_t(size));

    std::unique_ptr<NavMesh> result(new NavMesh());
    result->settings = tile.settings;
    result->polygonCount = tile.polygonCount;
    result->tileData = tile.data;
    result->mesh = dtAllocNavMesh();
    if (!result->mesh || dtStatusFailed(result->mesh->init(data, size, DT_TILE_FREE_DATA))) {
        // The mesh owns the data only once its tile is in.
        dtFree(data);
        return fail("Detour mesh");
    }
    result->query = dtAllocNavMeshQuery();
    if (!result->query || dtStatusFailed(result->query->init(result->mesh, kQueryNodes)))
        return fail("Detour query");
    return result;
}

std::optional<glm::vec3> NavMesh::FindNearestPoint(const glm::vec3& point, const glm::vec3& halfExtents) const
{
    dtQueryFilter filter;
    float center[3] = {point.x, point.y, point.z};
    float extents[3] = {halfExtents.x, halfExtents.y, halfExtents.z};
    float nearest[3];
    dtPolyRef ref = 0;
    if (dtStatusFailed(query->findNearestPoly(center, extents, &filter, &ref, nearest)) || ref == 0)
        return std::nullopt;
    return glm::vec3(nearest[0], nearest[1], nearest[2]);
}

bool NavMesh::Connects(const glm::vec3& from, const glm::vec3& to, const glm::vec3& halfExtents) const
{
    dtQueryFilter filter;
    const float extents[3] = {halfExtents.x, halfExtents.y, halfExtents.z};
    const float a[3] = {from.x, from.y, from.z};
    const float b[3] = {to.x, to.y, to.z};
    float nearest[3];
    dtPolyRef start = 0;
    dtPolyRef goal = 0;
    if (dtStatusFailed(query->findNearestPoly(a, extents, &filter, &start, nearest)) || start == 0 ||
        dtStatusFailed(query->findNearestPoly(b, extents, &filter, &goal, nearest)) || goal == 0) {
        return false;
    }
    constexpr int kMaxPath = 1024;
    dtPolyRef path[kMaxPath];
    int count = 0;
    const dtStatus status = query->findPath(start, goal, a, b, &filter, path, &count, kMaxPath);
    // A partial path ends wherever it got closest to the goal; only one that reaches it connects.
    return dtStatusSucceed(status) && !(status & DT_PARTIAL_RESULT) && count > 0 && path[count - 1] == goal;
}

}  // namespace bf
