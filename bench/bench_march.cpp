// The frame in which a drawn bridge holds on a real level: the walkway is laid along it and the
// navigation mesh is baked again from the islands and the walkway alone, before the first units set
// out. Beside it, an ordinary frame of the same level a moment earlier, for scale.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bot/StrokePlanner.h"
#include "flow/GameManager.h"
#include "platform/log/Log.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/render/DrawnView.h"
#include "session/GameSession.h"

namespace bf {
namespace {

// Each iteration starts a fresh session on one level, lets it run, asks the planner for a path and
// draws that path through the input as a pointer press, drag and release. The step that takes the
// release is the march frame, and the last drag step before it is the ordinary one. Both are
// summed over the runs and reported as mean milliseconds. A start, plan or march that fails ends
// the benchmark with an error.
constexpr float kDt = 1.0f / 60.0f;
constexpr int kStrokeFrames = 120;

glm::vec2 ScreenOf(const Scene& scene, glm::vec3 world) { return glm::vec2(DrawnView::WorldToScreenPoint(scene, world)); }

double Milliseconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void MarchStartFrame(benchmark::State& state)
{
    const int level = int(state.range(0));
    const std::filesystem::path data = std::filesystem::temp_directory_path() / "bf-bench-march";
    double marchMs = 0.0, ordinaryMs = 0.0;
    int runs = 0, polys = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Each session starts with an empty data folder, so nothing stored there by the run before
        // carries over.
        std::filesystem::remove_all(data);
        GameSession session;
        SessionOptions options;
        options.contentPath = std::string(BF_CONTENT_DIR) + "/scene.json";
        options.dataDir = data.string();
        options.level = level;
        if (!session.Start(options)) {
            state.SkipWithError("the real scene did not start");
            return;
        }
        Scene& scene = session.GetScene();
        GameManager& m = *session.Manager();
        // 180 steps of 1/60 s give the level three simulated seconds before the planner surveys
        // it.
        for (int i = 0; i < 180; ++i) {
            session.Step(kDt);
        }
        std::optional<StrokePlanner> planner = StrokePlanner::Survey(scene, m);
        std::optional<StrokePlanner::Stroke> stroke = planner ? planner->Plan({}) : std::nullopt;
        if (!stroke) {
            state.SkipWithError("no way across");
            return;
        }
        std::vector<glm::vec3> way = stroke->path;
        way.push_back(m.enemyIsland->transform.GetPosition());
        scene.input.Feed({PointerAction::Down, ScreenOf(scene, way.front())});
        session.Step(kDt);
        // k runs from 1 to 119, so the drag stops at 119/120 of the way and the release supplies
        // the end point. Only the step at k = 119 is added to the ordinary time.
        for (int k = 1; k < kStrokeFrames; ++k) {
            scene.input.Feed({PointerAction::Move, ScreenOf(scene, PointAlong(way, float(k) / kStrokeFrames))});
            const auto start = std::chrono::steady_clock::now();
            session.Step(kDt);
            if (k == kStrokeFrames - 1) {
                ordinaryMs += Milliseconds(std::chrono::steady_clock::now() - start);
            }
        }
        scene.input.Feed({PointerAction::Up, ScreenOf(scene, way.back())});
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        session.Step(kDt);
        marchMs += Milliseconds(std::chrono::steady_clock::now() - start);
        state.PauseTiming();
        // The march has to begin within the step just timed; otherwise the figure would belong to
        // some other frame, so the benchmark stops.
        if (!m.isEnemyStartedMoving) {
            state.SkipWithError("the bridge did not hold");
            return;
        }
        const NavMesh* mesh = NavigationSystem::Of(scene)->Mesh();
        polys = mesh ? mesh->PolygonCount() : 0;
        ++runs;
        state.ResumeTiming();
    }
    std::filesystem::remove_all(data);
    // Every failure returns earlier, so runs equals the completed iterations here.
    state.counters["march_frame_ms"] = marchMs / runs;
    state.counters["ordinary_frame_ms"] = ordinaryMs / runs;
    state.counters["polys"] = polys;
}
// Levels 0 to 11 with five sessions each; the count is fixed because the untimed setup of an
// iteration steps 300 frames.
BENCHMARK(MarchStartFrame)->DenseRange(0, 11)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bf

int main(int argc, char** argv)
{
    bf::Log::SetEchoToStderr(false);  // the game's debug lines are not the benchmark's output
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
