// Frame cost of the physics and navigation layer in a level-like scene, and the cost of baking a
// level's navigation mesh. The scene is fully described by SceneShape and the rules in RunScene, so
// another engine can rebuild it and compare figures.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/navigation/NavCrowd.h"
#include "platform/navigation/NavGeometry.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavMeshCache.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/navigation/RotateTowards.h"
#include "platform/physics/PhysicsWorld.h"

namespace bf {
namespace {

struct SceneShape {
    int agentCount = 60;
    float groundWidth = 60.0f;   // along x; top face at y = 0, 1 thick
    float groundDepth = 30.0f;   // along z
    int triggerCount = 10;
    float islandRadius = 4.0f;   // two cylinders standing on the ground, centred on z = 0
    float islandHeight = 2.0f;
    float islandInset = 6.0f;    // from each short end to an island's centre
    float agentRadius = 0.4f;    // capsule and crowd agent
    float agentHeight = 1.0f;
    float agentSpeed = 3.5f;
    float agentAcceleration = 8.0f;
    float agentTurnDegreesPerSecond = 720.0f;
    float arrivalDistance = 0.5f;   // horizontal, to the destination
    float retargetCrossings = 2.0f;  // an agent still walking after this many ground crossings' time is jammed
    float pointMargin = 1.0f;    // destinations keep this far from the ground's edge and islands' sides
    glm::vec3 triggerSize{1.0f, 1.0f, 1.0f};
    float triggerHeight = 0.6f;  // centre y: clear of the ground, through the agents' capsules
    float triggerSpeed = 8.0f;   // along +x, wrapping at the short ends
    uint64_t seed = 1;
    int frames = 3000;
    float frameSeconds = 1.0f / 60.0f;
};

// Any other count at the density of the 60-agent level: ground area and trigger count scale with it.
SceneShape SceneFor(int agentCount)
{
    SceneShape s;
    float area = float(agentCount) / float(s.agentCount);
    s.agentCount = agentCount;
    s.groundWidth *= std::sqrt(area);
    s.groundDepth *= std::sqrt(area);
    s.triggerCount = int(std::lround(float(s.triggerCount) * area));
    return s;
}

// SplitMix64, so that the draws are easy to reproduce elsewhere.
class SplitMix {
public:
    explicit SplitMix(uint64_t seed) : state(seed) {}
    uint64_t Next()
    {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Top 24 bits as a fraction in [0, 1).
    float Uniform(float min, float max) { return min + (max - min) * float(Next() >> 40) / float(1 << 24); }

private:
    uint64_t state;
};

glm::vec3 IslandCenter(const SceneShape& s, float side)
{
    return {side * (s.groundWidth * 0.5f - s.islandInset), s.islandHeight * 0.5f, 0.0f};
}

// A ground point in the half x < 0 (side -1) or x > 0 (side +1), off the islands.
glm::vec3 RandomPoint(const SceneShape& s, SplitMix& random, float side)
{
    for (;;) {
        float x = side * random.Uniform(s.pointMargin, s.groundWidth * 0.5f - s.pointMargin);
        float z = random.Uniform(-s.groundDepth * 0.5f + s.pointMargin, s.groundDepth * 0.5f - s.pointMargin);
        glm::vec3 island = IslandCenter(s, side);
        if (glm::length(glm::vec2(x - island.x, z - island.z)) > s.islandRadius + s.pointMargin)
            return {x, 0.0f, z};
    }
}

glm::mat4 At(const glm::vec3& p) { return glm::translate(glm::mat4(1.0f), p); }

NavGeometry LevelGeometry(const SceneShape& s)
{
    NavGeometry g;
    g.AddBox(At({0, -0.5f, 0}), {s.groundWidth, 1.0f, s.groundDepth});
    for (float side : {-1.0f, 1.0f})
        g.AddCylinder(At(IslandCenter(s, side)), s.islandRadius, s.islandHeight);
    return g;
}

NavMeshSettings LevelSettings(const SceneShape& s)
{
    NavMeshSettings settings;
    settings.cellSize = 0.2f;
    settings.agentRadius = s.agentRadius;
    settings.agentHeight = s.agentHeight;
    return settings;
}

constexpr uint64_t kAgentTag = 1ull << 32;
constexpr uint64_t kTriggerTag = 2ull << 32;
constexpr uint64_t kLevelTag = 3ull << 32;

struct Agent {
    NavAgentId nav;
    BodyId body;
    glm::quat rotation{1, 0, 0, 0};
    float side = -1.0f;  // the half its current destination lies in
    glm::vec3 destination{0.0f};
    float secondsSinceRetarget = 0.0f;
};

struct Flyer {
    BodyId body;
    glm::vec3 position{0.0f};
};

double Percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    size_t index = size_t(std::ceil(fraction * double(values.size()))) - 1;
    return values[std::min(index, values.size() - 1)];
}

// One scene, set up and stepped a frame at a time, so that two scenes can take turns in one process.
class SceneRun {
public:
    explicit SceneRun(const SceneShape& shape) : s(shape), random(shape.seed)
    {
        auto bakeStart = Clock::now();
        auto baked = NavMesh::Bake(LevelGeometry(s), LevelSettings(s));
        bakeMs = Since(bakeStart);
        if (!baked) {
            error = baked.ErrorText();
            return;
        }
        mesh = std::move(baked).Value();
        // The neighbour grid as the game sizes it: cells about as wide as an agent's query range. Sized by
        // the agent's own radius, each agent's query walked 49 cells of a grid three radii wide.
        crowd = std::make_unique<NavCrowd>(*mesh, s.agentCount, NavigationSystem::kMaxAgentRadius);

        BodyDesc ground;
        ground.shape.kind = ShapeKind::Box;
        ground.shape.size = {s.groundWidth, 1.0f, s.groundDepth};
        ground.position = {0, -0.5f, 0};
        ground.userData = kLevelTag;
        physics.AddBody(ground);
        for (float side : {-1.0f, 1.0f}) {
            BodyDesc island;
            island.shape.kind = ShapeKind::Cylinder;
            island.shape.radius = s.islandRadius;
            island.shape.height = s.islandHeight;
            island.position = IslandCenter(s, side);
            island.userData = kLevelTag;
            physics.AddBody(island);
        }

        NavAgentParams params;
        params.radius = s.agentRadius;
        params.height = s.agentHeight;
        params.maxSpeed = s.agentSpeed;
        params.maxAcceleration = s.agentAcceleration;
        agents.resize(size_t(s.agentCount));
        for (int i = 0; i < s.agentCount; i++) {
            Agent& a = agents[size_t(i)];
            float startSide = i % 2 == 0 ? -1.0f : 1.0f;
            glm::vec3 start = RandomPoint(s, random, startSide);
            a.nav = crowd->AddAgent(start, params);
            a.side = -startSide;
            a.destination = RandomPoint(s, random, a.side);
            crowd->SetDestination(a.nav, a.destination);
            BodyDesc capsule;
            capsule.shape.kind = ShapeKind::Capsule;
            capsule.shape.radius = s.agentRadius;
            capsule.shape.height = s.agentHeight;
            capsule.shape.center = {0, s.agentHeight * 0.5f, 0};  // the body's origin is at the feet
            capsule.kind = BodyKind::Kinematic;
            capsule.position = crowd->GetPosition(a.nav);
            capsule.layer = 1;
            capsule.userData = kAgentTag | uint64_t(i);
            a.body = physics.AddBody(capsule);
        }

        flyers.resize(size_t(s.triggerCount));
        for (int i = 0; i < s.triggerCount; i++) {
            Flyer& f = flyers[size_t(i)];
            float lane = -s.groundDepth * 0.5f + (float(i) + 0.5f) * s.groundDepth / float(s.triggerCount);
            float phase = std::fmod(float(i) * 0.6180339887f, 1.0f);
            f.position = {-s.groundWidth * 0.5f + phase * s.groundWidth, s.triggerHeight, lane};
            BodyDesc box;
            box.shape.kind = ShapeKind::Box;
            box.shape.size = s.triggerSize;
            box.kind = BodyKind::Kinematic;
            box.isTrigger = true;
            box.position = f.position;
            box.layer = 2;
            box.userData = kTriggerTag | uint64_t(i);
            f.body = physics.AddBody(box);
        }

        physics.SetContactListener([this](const TriggerContact& c) {
            bool agentA = (c.userDataA & ~0xffffffffull) == kAgentTag;
            bool agentB = (c.userDataB & ~0xffffffffull) == kAgentTag;
            (agentA || agentB ? agentContacts : otherContacts)++;
        });
        retargetAfterSeconds = s.retargetCrossings * s.groundWidth / s.agentSpeed;
        wrap = s.groundWidth * 0.5f + s.triggerSize.x;
        frameMs.reserve(size_t(s.frames));
    }

    const std::string& Error() const { return error; }
    bool Done() const { return int(frameMs.size()) >= s.frames; }
    const SceneShape& Shape() const { return s; }

    void Frame()
    {
        const float dt = s.frameSeconds;
        auto start = Clock::now();

        // Physics first, on the placements the previous frame left: trigger contacts arrive here.
        accumulator += dt;
        while (accumulator >= PhysicsWorld::kFixedStepSeconds) {
            physics.StepFixed();
            accumulator -= PhysicsWorld::kFixedStepSeconds;
        }
        auto physicsDone = Clock::now();
        physicsMs += std::chrono::duration<double, std::milli>(physicsDone - start).count();

        crowd->Update(dt);
        auto crowdDone = Clock::now();
        crowdMs += std::chrono::duration<double, std::milli>(crowdDone - physicsDone).count();
        for (Agent& a : agents) {
            glm::vec3 position = crowd->GetPosition(a.nav);
            a.rotation = RotateTowards(a.rotation, crowd->GetVelocity(a.nav), s.agentTurnDegreesPerSecond, dt);
            physics.SetTransform(a.body, position, a.rotation);
            a.secondsSinceRetarget += dt;
            bool arrived = glm::length(glm::vec2(position.x - a.destination.x, position.z - a.destination.z)) <
                           s.arrivalDistance;
            if (arrived || a.secondsSinceRetarget > retargetAfterSeconds) {
                (arrived ? arrivals : retargets)++;
                a.side = -a.side;
                a.destination = RandomPoint(s, random, a.side);
                crowd->SetDestination(a.nav, a.destination);
                a.secondsSinceRetarget = 0.0f;
            }
        }
        for (Flyer& f : flyers) {
            f.position.x += s.triggerSpeed * dt;
            if (f.position.x > wrap)
                f.position.x -= 2.0f * wrap;
            physics.SetTransform(f.body, f.position, glm::quat(1, 0, 0, 0));
        }

        syncMs += Since(crowdDone);
        frameMs.push_back(Since(start));
    }

    double MeanMs() const
    {
        double mean = 0.0;
        for (double ms : frameMs)
            mean += ms;
        return mean / double(frameMs.size());
    }

    void Report(benchmark::State& state, const std::string& prefix = "") const
    {
        const double frames = double(frameMs.size());
        const double mean = MeanMs();
        state.counters[prefix + "mean_ms"] = mean;
        state.counters[prefix + "p99_ms"] = Percentile(frameMs, 0.99);
        state.counters[prefix + "max_ms"] = Percentile(frameMs, 1.0);
        state.counters[prefix + "us_per_agent"] = mean * 1000.0 / double(s.agentCount);
        // Where the mean goes: fixed steps with their contacts, the crowd, and the per-agent glue
        // (read back, turn, sync the capsule, arrival test, flying triggers).
        state.counters[prefix + "physics_ms"] = physicsMs / frames;
        state.counters[prefix + "crowd_ms"] = crowdMs / frames;
        state.counters[prefix + "glue_ms"] = syncMs / frames;
        state.counters[prefix + "agent_contacts"] = double(agentContacts);
        state.counters[prefix + "other_contacts"] = double(otherContacts);
        state.counters[prefix + "arrivals"] = double(arrivals);
        state.counters[prefix + "retargets"] = double(retargets);
        state.counters[prefix + "bake_ms"] = bakeMs;
        state.counters[prefix + "polys"] = mesh->PolygonCount();
    }

private:
    using Clock = std::chrono::steady_clock;
    static double Since(Clock::time_point t)
    {
        return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
    }

    SceneShape s;
    SplitMix random;
    std::string error;
    double bakeMs = 0.0;
    std::unique_ptr<NavMesh> mesh;
    std::unique_ptr<NavCrowd> crowd;
    PhysicsWorld physics;
    std::vector<Agent> agents;
    std::vector<Flyer> flyers;
    long long agentContacts = 0;
    long long otherContacts = 0;
    long long arrivals = 0;
    long long retargets = 0;
    float retargetAfterSeconds = 0.0f;
    float wrap = 0.0f;
    float accumulator = 0.0f;
    std::vector<double> frameMs;
    double physicsMs = 0.0, crowdMs = 0.0, syncMs = 0.0;
};

void RunScene(benchmark::State& state)
{
    SceneRun run(SceneFor(int(state.range(0))));
    if (!run.Error().empty()) {
        state.SkipWithError(run.Error().c_str());
        return;
    }
    for (auto _ : state)
        run.Frame();
    run.Report(state);
}

// The cost per unit of a large crowd against the 60-unit scene's. Run one after the other, the
// 60-unit scene's 0.5 s and the large one's half minute meet the shared machine in different moods
// (the per-unit ratio of five such pairs spread from 0.89 to 1.55), so here the two take turns in
// blocks, 30 of each, and both means cover the same half minute.
void RunScaleRatio(benchmark::State& state)
{
    SceneRun small(SceneFor(SceneShape{}.agentCount));
    SceneRun large(SceneFor(int(state.range(0))));
    if (!small.Error().empty() || !large.Error().empty()) {
        state.SkipWithError((small.Error() + large.Error()).c_str());
        return;
    }
    constexpr int kTurns = 30;
    const int smallBlock = (small.Shape().frames + kTurns - 1) / kTurns;
    const int largeBlock = (large.Shape().frames + kTurns - 1) / kTurns;
    for (auto _ : state) {
        while (!small.Done() || !large.Done()) {
            for (int i = 0; i < smallBlock && !small.Done(); i++)
                small.Frame();
            for (int i = 0; i < largeBlock && !large.Done(); i++)
                large.Frame();
        }
    }
    small.Report(state, "small_");
    large.Report(state, "large_");
    state.counters["per_unit_ratio"] = (large.MeanMs() / double(large.Shape().agentCount)) /
                                       (small.MeanMs() / double(small.Shape().agentCount));
}

void BakeLevelNavMesh(benchmark::State& state)
{
    const SceneShape s;
    NavGeometry geometry = LevelGeometry(s);
    NavMeshSettings settings = LevelSettings(s);
    int polygons = 0;
    for (auto _ : state) {
        auto mesh = NavMesh::Bake(geometry, settings);
        if (!mesh) {
            state.SkipWithError(mesh.ErrorText().c_str());
            return;
        }
        polygons = (*mesh)->PolygonCount();
        benchmark::DoNotOptimize(mesh->get());
    }
    state.counters["polys"] = polygons;
    state.counters["triangles"] = geometry.TriangleCount();
}

// The same level started again in one process: its mesh is copied from the first bake's.
void BakeLevelNavMeshAgain(benchmark::State& state)
{
    const SceneShape s;
    NavGeometry geometry = LevelGeometry(s);
    NavMeshSettings settings = LevelSettings(s);
    NavMeshCache cache;
    if (!cache.Bake(geometry, settings)) {
        state.SkipWithError("the level did not bake");
        return;
    }
    for (auto _ : state) {
        auto mesh = cache.Bake(geometry, settings);
        if (!mesh) {
            state.SkipWithError(mesh.ErrorText().c_str());
            return;
        }
        benchmark::DoNotOptimize(mesh->get());
    }
    state.counters["reused"] = cache.Hits();
}

BENCHMARK(RunScene)->Arg(60)->Arg(500)->Arg(2000)->Iterations(SceneShape{}.frames)->Unit(benchmark::kMillisecond);
BENCHMARK(RunScaleRatio)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BakeLevelNavMesh)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BakeLevelNavMeshAgain)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void PrintScene(const SceneShape& s)
{
    std::printf("scene: %d capsule agents (r %.2f, h %.2f, speed %.1f, accel %.1f) on a %.1f x 1 x %.1f ground "
                "(top y=0), 2 cylinder islands r %.1f h %.1f centred %.1f in from the short ends; %d kinematic "
                "trigger boxes %.1f^3 at y %.2f flying +x at %.1f/s, wrapping; %d frames of %.5f s; seed %llu\n",
                s.agentCount, s.agentRadius, s.agentHeight, s.agentSpeed, s.agentAcceleration, s.groundWidth,
                s.groundDepth, s.islandRadius, s.islandHeight, s.islandInset, s.triggerCount, s.triggerSize.x,
                s.triggerHeight, s.triggerSpeed, s.frames, s.frameSeconds, (unsigned long long)s.seed);
}

}  // namespace
}  // namespace bf

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    for (int agents : {60, 500, 2000})
        bf::PrintScene(bf::SceneFor(agents));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
