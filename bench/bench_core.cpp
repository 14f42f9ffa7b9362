// Frame cost of the engine core: a frame with many live behaviours and waiting routines, and the
// clone of a template with internal references.
#include <benchmark/benchmark.h>

#include "platform/core/Scene.h"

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

}  // namespace
}  // namespace bf

BENCHMARK_MAIN();
