#include "app/BenchRender.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <iostream>
#include <memory>
#include <optional>
#include <vector>

#include "GlApi.h"
#include "app/FrameLoop.h"
#include "app/SceneRenderer.h"
#include "app/Window.h"
#include "app/render/GlRenderer.h"
#include "bot/Autoplay.h"
#include "flow/GameComponents.h"
#include "flow/GameManager.h"
#include "platform/content/SceneContent.h"
#include "platform/content/SceneSetup.h"
#include "platform/log/Log.h"
#include "session/GameFiles.h"
#include "session/GameSession.h"

namespace bf {
namespace {

using Clock = std::chrono::steady_clock;

// This thread's CPU time: llvmpipe draws on threads of its own, which this leaves out.
double ThreadCpuMilliseconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

double Median(std::vector<double> values)
{
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Figures {
    double median = 0.0;
    double p99 = 0.0;
    size_t frames = 0;
};

Figures Summarise(std::vector<double> ms)
{
    Figures f;
    f.frames = ms.size();
    if (ms.empty()) {
        return f;
    }
    std::sort(ms.begin(), ms.end());
    f.median = ms[ms.size() / 2];
    f.p99 = ms[std::min(ms.size() - 1, size_t(double(ms.size()) * 0.99))];
    return f;
}

// The level whose content holds the most units and shooters: the heaviest battle to draw.
int HeaviestLevel(const SceneContent& content)
{
    int best = 0;
    size_t bestCount = 0;
    const auto& levels = content.Json()["levels"];
    for (size_t i = 0; i < levels.size(); ++i) {
        size_t count = 0;
        std::vector<const nlohmann::json*> stack{&levels[i]};
        while (!stack.empty()) {
            const nlohmann::json* o = stack.back();
            stack.pop_back();
            if (auto prefab = o->find("prefab"); prefab != o->end() && prefab->is_string()) {
                ++count;  // units and towers are template instances
            }
            if (auto children = o->find("objects"); children != o->end() && children->is_array()) {
                for (const auto& c : *children) {
                    stack.push_back(&c);
                }
            }
        }
        if (count > bestCount) {
            bestCount = count;
            best = int(i);
        }
    }
    return best;
}

// The benchmark's frames: first the bare ones, then the battle's. A frame is timed from its start to
// the next frame's start, so that what the target does between frames counts too: on the desktop that
// is nothing, in the browser it is the page's compositing and the GPU process drawing what the frame
// asked for (WebGL runs there, after the frame's own code has returned).
class BenchRenderLoop : public FrameLoop {
public:
    explicit BenchRenderLoop(const AppOptions& options) : options(options) {}

    int Start()
    {
        WindowConfig config;
        config.size = {options.width, options.height};
        config.vsync = false;
        if (const Result<void> opened = window.Open(config); !opened) {
            std::cerr << "bench-render: cannot open a window: " << opened.ErrorText();
            return 1;
        }
        window.SetVsync(false);
        if (const Result<void> started = renderer.Init(); !started) {
            std::cerr << "bench-render: cannot start the renderer: " << started.ErrorText();
            return 1;
        }
        // With BF_RENDER_PASSES set, the renderer waits for the rasteriser after every pass to time
        // it: the figures then tell where a frame goes, but the frames are slower than unprofiled ones.
        profilePasses = std::getenv("BF_RENDER_PASSES") != nullptr;
        renderer.SetProfiling(profilePasses);
        Log::SetEchoToStderr(false);  // the game's debug lines would be timed along with the frames

        SessionOptions s;
        s.contentPath = options.content;
        s.dataDir = options.dataDir;
        s.seed = options.seed.value_or(1);
        s.screenSize = glm::vec2(window.FramebufferSize());
        {
            // Pick the level from the content before the session shows one.
            RegisterPlatformComponents();
            RegisterGameComponents();
            const std::string path = options.content.empty() ? DefaultScenePath() : options.content;
            const auto content = SceneContent::Load(path);
            if (!content) {
                std::cerr << content.ErrorText();
                return 2;
            }
            s.level = options.level.value_or(HeaviestLevel(**content));
        }
        level = *s.level;
        sessionOptions = s;
        return 0;
    }

    bool Frame() override
    {
        const auto start = Clock::now();
        if (frameStart) {
            const double ms = std::chrono::duration<double, std::milli>(start - *frameStart).count();
            if (lastWasBare && frame > kWarmUpFrames) {
                bare.push_back(ms);
            } else if (lastWasBattle) {
                battle.push_back(ms);
            }
        }
        frameStart = start;
        lastWasBare = lastWasBattle = false;
        ++frame;
        window.PollEvents();
        const glm::ivec2 size = window.FramebufferSize();

        if (frame <= kWarmUpFrames + kBareFrames) {
            glViewport(0, 0, size.x, size.y);
            glClearColor(0.2f, 0.3f, 0.4f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            window.SwapBuffers();
            lastWasBare = true;
            return true;
        }
        if (!started) {
            // Once, between the bare frames and the game's: this frame is not timed.
            if (const Result<void> ok = session.Start(sessionOptions); !ok) {
                std::cerr << ok.ErrorText();
                status = 2;
                return false;
            }
            AutoplayOptions botOptions;
            botOptions.levelsToWin = 1;
            botOptions.attemptsPerLevel = 1;
            bot.emplace(botOptions);
            started = true;
            return true;
        }
        if (gameFrames >= kMaxGameFrames || battle.size() >= kBattleFrames || bot->Done()) {
            return false;
        }
        ++gameFrames;
        Scene& scene = session.GetScene();
        const float dt = float(options.dt);
        const double cpu0 = ThreadCpuMilliseconds();
        bot->BeforeFrame(scene);
        session.Step(dt);
        bot->AfterFrame(scene);
        const double cpu1 = ThreadCpuMilliseconds();
        scene.screenSize = glm::vec2(size);
        const RenderFrame& described = sceneRenderer.Describe(scene, dt);
        const double cpu2 = ThreadCpuMilliseconds();
        renderer.Render(described, size);
        window.SwapBuffers();
        const double cpu3 = ThreadCpuMilliseconds();
        const GameManager* manager = session.Manager();
        lastWasBattle = manager && manager->isEnemyStartedMoving && !manager->isGameOver;
        if (lastWasBattle) {
            // The game's own CPU: its frame, the scene turned into a RenderFrame and the renderer's
            // sorting and batching; the rest of this thread's time in the GL calls and the swap is
            // the driver's.
            const GlRenderer::Stats& st = renderer.LastStats();
            gameCpu.push_back(cpu1 - cpu0);
            describeCpu.push_back(cpu2 - cpu1 + st.ownMilliseconds);
            driverCpu.push_back(std::max(0.0, cpu3 - cpu2 - st.ownMilliseconds));
            drawCalls.push_back(st.drawCalls);
            shadowRedrawn.push_back(st.shadowReused ? 0.0 : 1.0);
            stillShadowRedrawn.push_back(st.stillShadowRedrawn ? 1.0 : 0.0);
            shadowTexel.push_back(st.shadowTexelWorld);
            if (!st.shadowReused) {
                shadowTilesCopied.push_back(st.shadowTilesCopied);
            }
            for (const auto& timed : st.passMilliseconds) {
                const std::string pass = timed.first;
                auto it = std::find_if(passes.begin(), passes.end(), [&](const auto& p) { return p.first == pass; });
                if (it == passes.end()) {
                    passes.emplace_back(pass, std::vector<double>{});
                    it = passes.end() - 1;
                }
                it->second.push_back(timed.second);
            }
        }
        return true;
    }

    int Finish() override
    {
        if (status != 0) {
            return status;
        }
        const Figures b = Summarise(bare);
        const Figures f = Summarise(battle);
        std::printf("bench-render: %dx%d, level index %d\n", window.FramebufferSize().x, window.FramebufferSize().y,
                    level);
        std::printf("bench-render: bare frame   median %.3f ms, p99 %.3f ms over %zu frames\n", b.median, b.p99,
                    b.frames);
        std::printf("bench-render: battle frame median %.3f ms, p99 %.3f ms over %zu frames\n", f.median, f.p99,
                    f.frames);
        if (f.frames == 0 || b.median <= 0.0) {
            std::printf("bench-render: no battle frames were measured\n");
            return 1;
        }
        std::printf("bench-render: battle / bare = %.2f (median)\n", f.median / b.median);
        double redrawn = 0.0;
        for (double r : shadowRedrawn) {
            redrawn += r;
        }
        const double render = Median(describeCpu);
        const double driver = Median(driverCpu);
        std::printf("bench-render: draw calls per battle frame median %.0f; shadow map redrawn in %.0f%% of them\n",
                    Median(drawCalls), 100.0 * redrawn / double(std::max<size_t>(shadowRedrawn.size(), 1)));
        std::printf("bench-render: game CPU per battle frame median %.3f ms (drawing %.3f ms, playing %.3f ms); "
                    "driver CPU on this thread %.3f ms, %.0f%% of the frame\n",
                    render + Median(gameCpu), render, Median(gameCpu), driver, 100.0 * driver / f.median);
        double stillRedrawn = 0.0;
        for (double r : stillShadowRedrawn) {
            stillRedrawn += r;
        }
        std::printf("bench-render: still casters' shadow map redrawn in %.0f%% of battle frames; shadow texel median "
                    "%.3f world units\n",
                    100.0 * stillRedrawn / double(std::max<size_t>(stillShadowRedrawn.size(), 1)), Median(shadowTexel));
        std::printf("bench-render: still casters' map copied into the frame's where the moving casters changed: "
                    "median %.0f%% of it per redrawn frame\n",
                    100.0 * Median(shadowTilesCopied) / double(GlRenderer::kShadowTiles * GlRenderer::kShadowTiles));
        if (profilePasses) {
            // A pass that some frames skip counts those frames as nothing.
            for (auto& [pass, ms] : passes) {
                ms.resize(std::max(ms.size(), shadowRedrawn.size()), 0.0);
                double sum = 0.0;
                for (double m : ms) {
                    sum += m;
                }
                std::printf("bench-render: pass %-11s median %.3f ms, mean %.3f ms (waiting for the rasteriser)\n",
                            pass.c_str(), Median(ms), sum / double(std::max<size_t>(ms.size(), 1)));
            }
        }
        std::fflush(stdout);
        return 0;
    }

private:
    static constexpr int kWarmUpFrames = 30;  // the first frames warm the driver up
    static constexpr int kBareFrames = 300;
    static constexpr int kMaxGameFrames = 60 * 180;
    static constexpr size_t kBattleFrames = 900;

    const AppOptions options;
    Window window;
    GlRenderer renderer;
    SessionOptions sessionOptions;
    GameSession session;
    SceneRenderer sceneRenderer;
    std::optional<Autoplay> bot;
    int level = 0;
    int status = 0;
    bool started = false;
    int frame = 0;
    int gameFrames = 0;
    std::optional<Clock::time_point> frameStart;
    bool lastWasBare = false;
    bool lastWasBattle = false;
    std::vector<double> bare;
    std::vector<double> battle;
    std::vector<double> gameCpu, describeCpu, driverCpu, drawCalls, shadowRedrawn, stillShadowRedrawn, shadowTexel;
    std::vector<double> shadowTilesCopied;  // of the frames whose shadow map was redrawn
    bool profilePasses = false;
    std::vector<std::pair<std::string, std::vector<double>>> passes;
};

}  // namespace

int RunBenchRender(const AppOptions& options)
{
    auto loop = std::make_unique<BenchRenderLoop>(options);
    if (const int failed = loop->Start(); failed != 0) {
        return failed;
    }
    return RunFrames(std::move(loop));
}

}  // namespace bf
