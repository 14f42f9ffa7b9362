// Frame cost of the engine core: a frame with many live behaviours and waiting routines, the clone
// of a template with internal references, world placements read down unit-shaped hierarchies, and
// components found on their objects by type.
#include <benchmark/benchmark.h>

#include "platform/core/Scene.h"
#include "platform/render/Camera.h"

namespace bf {
namespace {

class Spinner final : public BehaviourOf<Spinner> {
public:
    static constexpr const char* kTypeName = "Spinner";
    float angle = 0.0f;
    void Update() override { angle += GetScene().time.deltaTime; }
    Routine Sleep()
    {
        co_await Wait(1e6f);
    }
};

void FrameWithBehavioursAndRoutines(benchmark::State& state)
{
    Scene scene;
    std::vector<Spinner*> spinners;
    for (int i = 0; i < 2000; ++i) {
        spinners.push_back(scene.CreateObject("o")->AddComponent<Spinner>());
    }
    for (int i = 0; i < 500; ++i) {
        spinners[i]->StartRoutine(spinners[i]->Sleep());
    }
    scene.RunFrame(1.0f / 60.0f);
    for (auto _ : state) {
        scene.RunFrame(1.0f / 60.0f);
    }
    state.counters["behaviours"] = 2000;
    state.counters["routines"] = double(scene.RoutineCount());
}
BENCHMARK(FrameWithBehavioursAndRoutines)->Unit(benchmark::kMicrosecond);

class Linker final : public BehaviourOf<Linker> {
public:
    static constexpr const char* kTypeName = "Linker";
    Ref<Object> next;
    Ref<Object> root;
    void Fields(FieldVisitor& v) override
    {
        v("next", next);
        v("root", root);
    }
};

void CloneTwentyPartTemplate(benchmark::State& state)
{
    Scene scene;
    Object* templ = scene.CreateObject("template");
    templ->MarkTemplate();
    std::vector<Object*> parts{templ};
    for (int i = 1; i < 20; ++i) {
        parts.push_back(scene.CreateObject("part" + std::to_string(i), parts[(i - 1) / 2]));
    }
    for (size_t i = 0; i < parts.size(); ++i) {
        auto* l = parts[i]->AddComponent<Linker>();
        l->next = parts[(i + 1) % parts.size()];
        l->root = templ;
    }
    for (auto _ : state) {
        Object* clone = scene.Instantiate(*templ);
        benchmark::DoNotOptimize(clone);
        state.PauseTiming();
        scene.Destroy(clone);
        scene.RunFrame(0.0f);
        state.ResumeTiming();
    }
}
BENCHMARK(CloneTwentyPartTemplate)->Unit(benchmark::kMicrosecond);

// Thirty units of a root, a body and ten rig parts each, as the battle has them. Every frame the
// roots move (the crowd places them) and every part's world position and rotation is read, as the
// physics sync, the renderer and the bot read them.
void WorldPlacementsOfMovingUnits(benchmark::State& state)
{
    Scene scene;
    std::vector<Object*> roots;
    std::vector<Object*> parts;
    for (int u = 0; u < 30; ++u) {
        Object* root = scene.CreateObject("unit");
        root->transform.localPosition = {float(u), 0.0f, 0.0f};
        Object* body = scene.CreateObject("body", root);
        body->transform.localScale = glm::vec3(0.8f);
        roots.push_back(root);
        for (int p = 0; p < 10; ++p) {
            Object* part = scene.CreateObject("part", body);
            part->transform.localPosition = {0.1f * float(p), 0.5f, 0.0f};
            part->transform.localRotation = EulerDegrees({float(p), 0.0f, 0.0f});
            parts.push_back(part);
        }
    }
    float t = 0.0f;
    for (auto _ : state) {
        t += 0.02f;
        for (Object* root : roots) {
            root->transform.localPosition.z = t;
        }
        // Three reads of each part a frame: what moved is worked out once, the rest is kept.
        for (int read = 0; read < 3; ++read) {
            for (const Object* part : parts) {
                benchmark::DoNotOptimize(part->transform.GetPosition());
                benchmark::DoNotOptimize(part->transform.GetRotation());
            }
        }
    }
    state.counters["parts"] = double(parts.size());
}
BENCHMARK(WorldPlacementsOfMovingUnits)->Unit(benchmark::kMicrosecond);

// An object of eight components asked for the last, and for one it does not have.
void GetComponentOfAFinalType(benchmark::State& state)
{
    Scene scene;
    Object* o = scene.CreateObject("unit");
    for (int i = 0; i < 7; ++i) {
        o->AddComponent<Spinner>();
    }
    o->AddComponent<Linker>();
    for (auto _ : state) {
        benchmark::DoNotOptimize(o->GetComponent<Linker>());
        benchmark::DoNotOptimize(o->GetComponent<Camera>());
    }
}
BENCHMARK(GetComponentOfAFinalType)->Unit(benchmark::kNanosecond);

}  // namespace
}  // namespace bf

BENCHMARK_MAIN();
