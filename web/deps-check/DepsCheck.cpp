// Exercises every library of the browser build once, for real, and prints one JSON line per library
// with what it measured. tests/web/deps-check.test.mjs runs it under node and judges the figures, so
// a library that compiles but computes nonsense (or is not the version we ship) is caught.
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <CLI/CLI.hpp>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>
#include <SDL.h>
#include <btBulletDynamicsCommon.h>
#include <glm/geometric.hpp>
#include <glm/vec3.hpp>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

// Takes the result by value, so the added key touches only this copy. dump() without an indent
// puts the whole object on a single line, which the one-line-per-library output depends on.
void Report(const std::string& library, json result)
{
    result["library"] = library;
    std::printf("%s\n", result.dump().c_str());
}

// A unit sphere dropped from 10 m onto a static box whose top is at y = 0, stepped at 60 Hz.
json CheckBullet(int steps)
{
    // The world keeps plain pointers to these four, so they are declared first: locals die in
    // reverse order and the world goes before them.
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
    world.setGravity(btVector3(0, -9.81f, 0));

    // Box sizes are half extents: 1 in y means 2 m tall, and centred at y = -1 it spans -2 to 0.
    btBoxShape groundShape(btVector3(50, 1, 50));
    btDefaultMotionState groundMotion(btTransform(btQuaternion::getIdentity(), btVector3(0, -1, 0)));
    // Mass 0 is what makes a Bullet body static.
    btRigidBody ground(btRigidBody::btRigidBodyConstructionInfo(0, &groundMotion, &groundShape));
    world.addRigidBody(&ground);

    // Radius 0.5, so the ball rests with its centre near y = 0.5. Its centre falls 9.5 m to get
    // there, which at 9.81 m/s² takes about 1.4 s, or some 84 steps.
    btSphereShape ballShape(0.5f);
    btVector3 inertia;
    ballShape.calculateLocalInertia(1, inertia);
    btDefaultMotionState ballMotion(btTransform(btQuaternion::getIdentity(), btVector3(0, 10, 0)));
    btRigidBody ball(btRigidBody::btRigidBodyConstructionInfo(1, &ballMotion, &ballShape, inertia));
    world.addRigidBody(&ball);

    const float stepSeconds = 1.0f / 60.0f;
    float heightAfterOneSecond = 0;
    int firstContactStep = -1;
    // Counting from 1 makes step 60 the state after exactly 60 updates. By then free fall has
    // covered about 4.9 m, so the height should read about 5. main's lower limit of 60 steps
    // ensures this sample is taken.
    for (int step = 1; step <= steps; ++step) {
        // The frame time equals the fixed step and one substep is allowed, so each call advances
        // the simulation by one step.
        world.stepSimulation(stepSeconds, 1, stepSeconds);
        if (step == 60)
            heightAfterOneSecond = ball.getWorldTransform().getOrigin().y();
        // A manifold can exist once the bounding boxes overlap, before the shapes touch, so its
        // contact points are counted too. With two bodies there is one pair, hence index 0. The
        // first hit is kept; -1 means they never touched.
        if (firstContactStep < 0 && dispatcher.getNumManifolds() > 0 &&
            dispatcher.getManifoldByIndexInternal(0)->getNumContacts() > 0)
            firstContactStep = step;
    }

    // A ray straight down from above the ball must hit the ball first.
    btVector3 from(0, 20, 0), to(0, -20, 0);
    btCollisionWorld::ClosestRayResultCallback ray(from, to);
    ray.m_flags |= btTriangleRaycastCallback::kF_FilterBackfaces;
    world.rayTest(from, to, ray);

    // With the ball at rest the ray should meet its top, near y = 1 (centre 0.5 plus radius 0.5).
    // A hit at y = 0 would be the ground.
    json result = {
        {"steps", steps},
        {"heightAfterOneSecond", heightAfterOneSecond},
        {"finalHeight", ball.getWorldTransform().getOrigin().y()},
        {"finalSpeed", ball.getLinearVelocity().length()},
        {"firstContactStep", firstContactStep},
        {"rayHitsBall", ray.hasHit() && ray.m_collisionObject == &ball},
        {"rayHitHeight", ray.hasHit() ? ray.m_hitPointWorld.y() : 0.0f},
    };
    // The bodies are declared after the world and so are destroyed before it; they must be taken
    // out first, or the world's destructor would reach dead objects.
    world.removeRigidBody(&ball);
    world.removeRigidBody(&ground);
    return result;
}

// One deleter with an overload for each Recast and Detour type, so that every early return below
// releases what was allocated with the matching free function.
struct RecastFree {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
    void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
    void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
    void operator()(dtCrowd* p) const { dtFreeCrowd(p); }
};
template <typename T> using RecastPtr = std::unique_ptr<T, RecastFree>;

// A navigation mesh baked from a 20 x 1 x 20 box (top at y = 0) and one crowd agent sent 14 m across it.
json CheckRecast(float seconds)
{
    const std::array<float, 24> verts = {
        -10, -1, -10, 10, -1, -10, 10, -1, 10, -10, -1, 10, // bottom
        -10, 0, -10,  10, 0, -10,  10, 0, 10,  -10, 0, 10,  // top
    };
    // Clockwise seen from outside, as Recast expects for a walkable (upward) face.
    const std::array<int, 36> tris = {
        4, 6, 5, 4, 7, 6, // top
        0, 1, 2, 0, 2, 3, // bottom
        0, 4, 5, 0, 5, 1, 1, 5, 6, 1, 6, 2, 2, 6, 7, 2, 7, 3, 3, 7, 4, 3, 4, 0,
    };
    const int vertCount = int(verts.size() / 3), triCount = int(tris.size() / 3);
    // In metres. Recast wants these in whole cells, Detour in metres, so both forms are used
    // below.
    const float agentHeight = 2, agentRadius = 0.5f, agentClimb = 0.4f;

    rcConfig cfg{};
    cfg.cs = 0.25f;
    cfg.ch = 0.2f;
    cfg.walkableSlopeAngle = 45;
    // Height and radius round up, to keep enough clearance, and climb rounds down, so that no step
    // is higher than allowed: 2 / 0.2 gives 10 cells, 0.5 / 0.25 gives 2, and 0.4 / 0.2 gives 2.
    cfg.walkableHeight = int(agentHeight / cfg.ch + 0.999f);
    cfg.walkableClimb = int(agentClimb / cfg.ch);
    cfg.walkableRadius = int(agentRadius / cfg.cs + 0.999f);
    cfg.maxEdgeLen = int(12 / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    // Areas are counted in cells of 0.25 x 0.25 m: 64 cells are 4 m² and 400 cells are 25 m².
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = 6 * cfg.cs;
    cfg.detailSampleMaxError = cfg.ch;
    rcCalcBounds(verts.data(), vertCount, cfg.bmin, cfg.bmax);
    // The box's bounds end at its top face; the extra 2 m give the heightfield room for an agent
    // standing there. The grid is 80 x 80 cells (20 / 0.25).
    cfg.bmax[1] += agentHeight;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

    rcContext ctx(false);
    // Shared by every failure in the bake, so a failed run reports this flag without any of the
    // other figures.
    json failed = {{"baked", false}};
    RecastPtr<rcHeightfield> solid(rcAllocHeightfield());
    if (!rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return failed;
    // Zero is Recast's unwalkable area. The marking changes only triangles facing up within the
    // slope limit, here the two on top, and must run before rasterizing, which copies the areas
    // into the spans.
    std::vector<unsigned char> areas(triCount, 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), vertCount, tris.data(), triCount,
                            areas.data());
    if (!rcRasterizeTriangles(&ctx, verts.data(), vertCount, tris.data(), areas.data(), triCount, *solid,
                              cfg.walkableClimb))
        return failed;
    // The obstacle filter can make spans walkable again, so it runs before the ledge filter, whose
    // result it would otherwise undo. All three must finish before the compact field is built from
    // these spans.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);
    RecastPtr<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
    // Each call needs the one before it, and || stops at the first failure. Erosion trims the
    // walkable area by the agent's radius, so its centre may stand anywhere on the mesh; the
    // regions are grown from the distance field. The border is 0 because the mesh is a single
    // tile.
    if (!rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf) ||
        !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) || !rcBuildDistanceField(&ctx, *chf) ||
        !rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea))
        return failed;
    RecastPtr<rcContourSet> contours(rcAllocContourSet());
    RecastPtr<rcPolyMesh> polys(rcAllocPolyMesh());
    RecastPtr<rcPolyMeshDetail> detail(rcAllocPolyMeshDetail());
    if (!rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours) ||
        !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *polys) ||
        !rcBuildPolyMeshDetail(&ctx, *polys, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *detail))
        return failed;
    // Detour's default filter passes only polygons with a flag set.
    for (int i = 0; i < polys->npolys; ++i)
        polys->flags[i] = polys->areas[i] == RC_WALKABLE_AREA ? 1 : 0;

    // Only borrows the Recast arrays; dtCreateNavMeshData copies them into its own block. Zeroing
    // leaves the optional inputs, such as off-mesh links, empty.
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
    params.walkableHeight = agentHeight;
    params.walkableRadius = agentRadius;
    params.walkableClimb = agentClimb;
    rcVcopy(params.bmin, polys->bmin);
    rcVcopy(params.bmax, polys->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int dataSize = 0;
    if (!dtCreateNavMeshData(&params, &data, &dataSize))
        return failed;
    RecastPtr<dtNavMesh> mesh(dtAllocNavMesh());
    // DT_TILE_FREE_DATA hands the block to the mesh, but only if init succeeds; on failure it is
    // still ours to free.
    if (dtStatusFailed(mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
        dtFree(data);
        return failed;
    }

    // The crowd refers to the mesh, so it is declared later and freed first.
    RecastPtr<dtCrowd> crowd(dtAllocCrowd());
    if (!crowd->init(4, agentRadius, mesh.get()))
        return failed;
    // The agent goes 14 m along both x and z, a straight line of about 19.8 m. At 3.5 m/s that
    // takes about 6 s with the acceleration, inside the default 8 s.
    const float start[3] = {-7, 0, -7}, target[3] = {7, 0, 7}, extents[3] = {1, 2, 1};
    dtPolyRef targetRef = 0;
    float targetOnMesh[3];
    // Snaps the target to the mesh. The reference stays 0 if no polygon lies within the extents,
    // and then no move is requested.
    crowd->getNavMeshQuery()->findNearestPoly(target, extents, crowd->getFilter(0), &targetRef, targetOnMesh);
    dtCrowdAgentParams agentParams{};
    agentParams.radius = agentRadius;
    agentParams.height = agentHeight;
    agentParams.maxAcceleration = 8;
    agentParams.maxSpeed = 3.5f;
    agentParams.collisionQueryRange = agentRadius * 12;
    agentParams.pathOptimizationRange = agentRadius * 30;
    agentParams.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_SEPARATION;
    const int agent = crowd->addAgent(start, &agentParams);
    const bool requested = agent >= 0 && targetRef != 0 && crowd->requestMoveTarget(agent, targetRef, targetOnMesh);

    const float stepSeconds = 1.0f / 60.0f;
    // The count is cut to whole steps; 0 seconds runs none and leaves the agent where it was
    // added.
    for (int step = 0; step < int(seconds / stepSeconds); ++step)
        crowd->update(stepSeconds, nullptr);
    // If the agent could not be added the start stands in for its end, so the distance travelled
    // comes out as 0.
    const float* end = agent >= 0 ? crowd->getAgent(agent)->npos : start;
    const glm::vec3 endPoint(end[0], end[1], end[2]), targetPoint(target[0], target[1], target[2]);
    const glm::vec3 startPoint(start[0], start[1], start[2]);

    return {
        {"baked", true},
        {"polygons", polys->npolys},
        {"moveRequested", requested},
        {"seconds", seconds},
        {"end", {end[0], end[1], end[2]}},
        {"travelled", glm::distance(startPoint, endPoint)},
        {"distanceToTarget", glm::distance(endPoint, targetPoint)},
    };
}

// The settings table as the game keeps it, in a file on Emscripten's in-memory file system, written,
// closed and read back through a second connection.
json CheckSqlite()
{
    const char* path = "/tmp/settings.db";
    // CREATE TABLE would fail on a file left by an earlier run.
    std::remove(path);
    json result = {{"version", sqlite3_libversion()}};
    sqlite3* db = nullptr;
    // Each stage runs only if those before it succeeded, so a single flag covers the whole write.
    bool ok = sqlite3_open(path, &db) == SQLITE_OK &&
              sqlite3_exec(db, "CREATE TABLE settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL)", nullptr,
                           nullptr, nullptr) == SQLITE_OK;
    sqlite3_stmt* insert = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "INSERT INTO settings(key, value) VALUES(?, ?)", -1, &insert, nullptr) ==
                   SQLITE_OK;
    // 2147483648 is one more than a signed 32-bit integer can hold, so the round trip shows that
    // 64-bit values survive. Parameters are numbered from 1, and SQLITE_STATIC fits because a
    // literal outlives the statement.
    ok = ok && sqlite3_bind_text(insert, 1, "CoinInHand", -1, SQLITE_STATIC) == SQLITE_OK &&
         sqlite3_bind_int64(insert, 2, 2147483648LL) == SQLITE_OK && sqlite3_step(insert) == SQLITE_DONE;
    // Statements must be finalized before sqlite3_close, which otherwise refuses with SQLITE_BUSY.
    // Finalizing null, after an earlier failure, does nothing.
    sqlite3_finalize(insert);
    sqlite3_close(db);
    result["written"] = ok;

    db = nullptr;
    sqlite3_stmt* select = nullptr;
    // Opening read-only never creates the file, so data that was not written cannot go unnoticed.
    // On any failure "readBack" is simply absent from the result.
    if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT value FROM settings WHERE key = ?", -1, &select, nullptr) == SQLITE_OK &&
        sqlite3_bind_text(select, 1, "CoinInHand", -1, SQLITE_STATIC) == SQLITE_OK &&
        sqlite3_step(select) == SQLITE_ROW)
        result["readBack"] = sqlite3_column_int64(select, 0);
    sqlite3_finalize(select);
    sqlite3_close(db);
    return result;
}

json CheckSdl()
{
    SDL_version linked;
    // Asks the linked library at run time, where the SDL_VERSION macro would give the headers'
    // version.
    SDL_GetVersion(&linked);
    json result = {
        {"version", std::to_string(linked.major) + "." + std::to_string(linked.minor) + "." +
                        std::to_string(linked.patch)},
        {"init", SDL_Init(SDL_INIT_TIMER | SDL_INIT_EVENTS) == 0},
    };
    SDL_Event pushed{};
    // A registered type cannot collide with SDL's own events.
    pushed.type = SDL_RegisterEvents(1);
    pushed.user.code = 42;
    SDL_PushEvent(&pushed);
    SDL_Event polled{};
    int userCode = -1;
    // SDL may have queued events of its own, so the queue is drained and filtered by type; -1
    // remains if ours never came back.
    while (SDL_PollEvent(&polled))
        if (polled.type == pushed.type)
            userCode = polled.user.code;
    result["eventCode"] = userCode;
    const Uint64 before = SDL_GetPerformanceCounter();
    SDL_Delay(20);
    // Counter ticks over ticks per second, times 1000. SDL_Delay waits at least the time asked
    // for, so about 20 or more is expected.
    result["delayMs"] = double(SDL_GetPerformanceCounter() - before) * 1000.0 / double(SDL_GetPerformanceFrequency());
    SDL_Quit();
    return result;
}

// A 4 x 4 image encoded in memory: stb's writer compiles and produces a PNG.
json CheckStb()
{
    std::array<unsigned char, 4 * 4 * 3> pixels{};
    // The last of the 48 bytes is 47 * 5 = 235, so no value wraps.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<unsigned char>(i * 5);
    std::vector<unsigned char> png;
    // stb takes a plain function pointer, so the lambda captures nothing and receives the vector
    // as its context. It appends, so output arriving in several pieces is still joined.
    auto append = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<unsigned char>*>(context);
        out->insert(out->end(), static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
    };
    const bool written = stbi_write_png_to_func(append, &png, 4, 4, 3, pixels.data(), 4 * 3) != 0;
    std::string signature;
    // Bytes 1 to 3 of a PNG spell "PNG". Byte 0 is 0x89, which is not valid UTF-8 on its own and
    // would make dump() throw.
    for (size_t i = 1; i < 4 && i < png.size(); ++i)
        signature += static_cast<char>(png[i]);
    return {{"written", written}, {"bytes", png.size()}, {"signature", signature}};
}

} // namespace

int main(int argc, char** argv)
{
    CLI::App app{"Checks the browser build's libraries"};
    int bulletSteps = 180;
    float crowdSeconds = 8;
    app.add_option("--bullet-steps", bulletSteps, "physics steps at 60 Hz")->check(CLI::Range(60, 6000));
    app.add_option("--crowd-seconds", crowdSeconds, "seconds the crowd agent walks")->check(CLI::Range(0.0f, 60.0f));
    // On bad arguments or --help this returns from main, before any check has run.
    CLI11_PARSE(app, argc, argv);

    // Each line is printed as soon as its check ends, so earlier results survive a crash in a
    // later one. A failed check shows only in its figures; the exit code stays 0.
    Report("bullet", CheckBullet(bulletSteps));
    Report("recast", CheckRecast(crowdSeconds));
    Report("sqlite", CheckSqlite());
    Report("sdl", CheckSdl());
    Report("stb", CheckStb());
    return 0;
}
