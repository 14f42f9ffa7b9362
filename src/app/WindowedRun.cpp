#include "app/WindowedRun.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <ctime>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <functional>
#include <future>
#include <thread>

#include <locale.h>
#include <unistd.h>

#include "app/AudioDevice.h"
#include "app/AudioDump.h"
#include "app/FrameLoop.h"
#include "app/Png.h"
#include "app/PrimaryPointer.h"
#include "app/SafeArea.h"
#include "app/SceneRenderer.h"
#include "app/Window.h"
#include "app/render/GlRenderer.h"
#include "bot/Autoplay.h"
#include "flow/DataManager.h"
#include "flow/GameManager.h"
#include "flow/PauseMenu.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Scene.h"
#include "platform/render/DrawnView.h"
#include "platform/ui/Button.h"
#include "platform/ui/UIRect.h"
#include "session/GameSession.h"
#include "session/ReplayRecorder.h"

namespace bf {
namespace {

using Clock = std::chrono::steady_clock;

// With BF_START_TRACE set, the window's start says when each of its steps ends, in milliseconds of
// CLOCK_MONOTONIC, so that a launcher reading the same clock can tell where the start goes.
void TraceStart(const char* step)
{
    static const bool on = std::getenv("BF_START_TRACE") != nullptr;
    if (on) {
        timespec t{};
        clock_gettime(CLOCK_MONOTONIC, &t);
        std::fprintf(stderr, "start: %s at %.3f ms\n", step, double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6);
    }
}

// How long this process has lived, in milliseconds, from the kernel's record of its start (to its
// clock tick, 10 ms on most systems); negative when /proc cannot tell.
double MillisecondsSinceLaunch()
{
#ifndef __linux__
    return -1.0;
#else
    std::FILE* file = std::fopen("/proc/self/stat", "r");
    if (!file) {
        return -1.0;
    }
    char text[1024] = {};
    const size_t length = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    const std::optional<unsigned long long> ticks = ProcessStartTicks(std::string_view(text, length));
    const long perSecond = sysconf(_SC_CLK_TCK);
    if (!ticks || perSecond <= 0) {
        return -1.0;
    }
    // The start is counted on the boot clock, which goes on through a suspend.
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) * 1e-6 - double(*ticks) * 1e3 / double(perSecond);
#endif
}

// The first picture's time from the launch, the figure the window's start is judged by.
void TraceLaunchToFirstPresent()
{
    if (std::getenv("BF_START_TRACE") != nullptr) {
        if (const double ms = MillisecondsSinceLaunch(); ms >= 0.0) {
            std::fprintf(stderr, "start: launch to first frame presented %.0f ms\n", ms);
        }
    }
}

// The level, the coins and where a person would touch, in window pixels with the origin at the bottom
// left, as the bot sees them too.
nlohmann::json DescribePlay(const Scene& scene, const GameManager* manager, bool paused)
{
    nlohmann::json state;
    state["screen"] = {scene.screenSize.x, scene.screenSize.y};
    state["paused"] = paused;  // by the app's pause hook
    state["gameTime"] = scene.time.time;  // stands still while the game is paused
    if (const PauseMenu* menu = PauseMenu::Find(scene)) {
        state["pauseMenuOpen"] = menu->IsOpen();
    }
    state["level"] = DataManager::level;          // the counter: the HUD shows it plus one
    state["shownLevel"] = DataManager::activeLevel;  // the index of the level object shown
    state["attempt"] = DataManager::attempt;
    state["coins"] = DataManager::coinInHand;
    state["armyLevel"] = DataManager::armyLevel;
    if (manager) {
        state["camState"] = int(manager->camState);
        state["isGameOver"] = manager->isGameOver;
        state["isEnemyStartedMoving"] = manager->isEnemyStartedMoving;
        state["bridgePoints"] = manager->points.size();
        for (const auto& [name, label] : {std::pair{"level", manager->txtLevel}, std::pair{"coins", manager->txtCoinInHand}}) {
            if (label) {
                const glm::vec3 at = label->GetTransform().GetPosition();
                state["hud"][name] = {at.x, at.y};
            }
        }
    }
    // Where the picture on the screen shows them: the drawn view, blending from camera to camera.
    if (DrawnView::Current(scene)) {
        for (const char* tag : {"PlayerIsland", "EnemyIsland"}) {
            if (const Object* island = scene.FindWithTag(tag)) {
                const glm::vec3 at = DrawnView::WorldToScreenPoint(scene, island->transform.GetPosition());
                state["islands"][tag] = {at.x, at.y};
            }
        }
    }
    state["buttons"] = nlohmann::json::array();
    for (const auto& o : scene.Objects()) {
        const auto* button = o->GetComponent<Button>();
        const auto* rect = o->GetComponent<UIRect>();
        if (button && rect && !o->IsTemplate() && button->IsActiveAndEnabled() && button->interactable) {
            const glm::vec4 r = rect->ScreenRect();
            state["buttons"].push_back({{"action", button->onClick}, {"rect", {r.x, r.y, r.z, r.w}}});
        }
    }
    return state;
}

// A step of the start that runs on a thread of its own while the caller goes on, until Join(). The
// browser's page has no threads: there it runs at Join(), in the order the start had without one. On
// the desktop every way out joins it, so that no thread outlives a start that failed.
class StartStep {
public:
    explicit StartStep(std::function<void()> work)
#ifdef __EMSCRIPTEN__
        : work(std::move(work))
#else
        : thread([work = std::move(work)] {
              // SDL's video start sets the process's locale to the person's for a moment, to open the
              // input method: this thread keeps the C locale the program has everywhere else, so that
              // no number is read or written with a decimal comma meanwhile.
              const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
              if (c) {
                  uselocale(c);
              }
              work();
              if (c) {
                  uselocale(LC_GLOBAL_LOCALE);
                  freelocale(c);
              }
          })
#endif
    {
    }
    StartStep(const StartStep&) = delete;
    StartStep& operator=(const StartStep&) = delete;
    ~StartStep()
    {
#ifndef __EMSCRIPTEN__
        Join();
#endif
    }

    void Join()
    {
#ifdef __EMSCRIPTEN__
        if (work) {
            std::exchange(work, nullptr)();
        }
#else
        if (thread.joinable()) {
            thread.join();
        }
#endif
    }

private:
#ifdef __EMSCRIPTEN__
    std::function<void()> work;
#else
    std::thread thread;
#endif
};

#ifdef __EMSCRIPTEN__
constexpr bool kFirstStepAside = false;
#else
constexpr bool kFirstStepAside = true;
#endif

// The game in its window, one frame per Frame(): everything the frames share lives here, since in
// the browser they run long after RunWindowed has returned.
class WindowedGame : public FrameLoop {
public:
    explicit WindowedGame(const AppOptions& options) : options(options) {}

    // Opens the window, the renderer, the session, the recording and the bot; the error says which failed.
    int Start()
    {
        WindowConfig config;
        config.size = {options.width, options.height};
        config.vsync = options.vsync;
        config.hidden = !options.screenshot.empty() && options.frames >= 0;
        Window::PrepareProcess();  // before any thread of ours
        if (options.autoplay) {
            AutoplayOptions a;
            a.levelsToWin = options.levels;
            a.probeCrossings = options.probeCrossings;
            bot.emplace(a);
            bot->onAttempt = [](const AttemptRecord& r) { std::cout << r.Describe() << std::endl; };
        }

        // The session is built, its music rendered, its recording and dump opened and its first
        // frame's step played on a thread of its own while this one opens the window and the
        // renderer: the two share nothing but the screen's size, handed over once, until the join
        // below, and everything the thread touched is this thread's alone after it. The session
        // starts with the size asked for, which is the framebuffer's wherever the window is not
        // scaled; elsewhere the real size reaches the scene before the first step, as a resize would.
        SessionOptions s;
        s.contentPath = options.content;
        s.dataDir = options.dataDir;
        s.seed = options.seed.value_or(uint64_t(Clock::now().time_since_epoch().count()));
        s.level = options.level;
        s.screenSize = glm::vec2(config.size);
        // The font needs no GL context: it is read while the window opens.
        Result<void> fontLoaded;
        StartStep fontLoader([&] { fontLoaded = renderer.LoadFont(); });

        Result<void> sessionStarted;
        Result<void> outputsOpened;
        std::exception_ptr sessionThrew;
        std::promise<std::optional<glm::vec2>> screenGiven;
        std::future<std::optional<glm::vec2>> screen = screenGiven.get_future();
        StartStep builder([&] {
            try {
                sessionStarted = session.Start(s);
                TraceStart("session built");
                if (!sessionStarted) {
                    return;
                }
                scene = &session.GetScene();
                audio = AudioSystem::Of(*scene);
                audio->RenderMusic();
                TraceStart("music rendered");
                // The browser's page has no thread to spare: its first step stays in its first frame.
                if (!kFirstStepAside) {
                    outputsOpened = OpenOutputs();
                    return;
                }
                const std::optional<glm::vec2> size = screen.get();
                if (!size) {
                    return;  // the window did not open: no recording or dump is begun
                }
                outputsOpened = OpenOutputs();
                if (!outputsOpened) {
                    return;
                }
                scene->screenSize = *size;
                // A set number of frames steps by the fixed time; a player's first frame is a tick.
                PlayStep(options.frames >= 0 ? float(options.dt) : 1e-4f);
                firstStepPlayed = true;
                TraceStart("first step played");
            } catch (...) {
                sessionThrew = std::current_exception();
            }
        });
        // Every way out before the size is known lets the thread go; it is joined after this.
        struct ScreenHandOver {
            std::promise<std::optional<glm::vec2>>& promise;
            bool given = false;
            void Give(std::optional<glm::vec2> size)
            {
                if (!given) {
                    given = true;
                    promise.set_value(size);
                }
            }
            ~ScreenHandOver() { Give(std::nullopt); }
        } handOver{screenGiven};

        TraceStart("window asked for");
        if (const Result<void> opened = window.Open(config); !opened) {
            std::cerr << "bridgefront: cannot open a window: " << opened.ErrorText();
            return 1;
        }
        handOver.Give(glm::vec2(window.FramebufferSize()));
        TraceStart("window and GL context");
        // The audio device opens while the renderer starts, as a sound server may take a while to
        // answer: from here to the join below this thread makes GL calls only, and no other thread
        // of ours calls SDL.
        StartStep audioOpener([&] { device.Open(); });  // or silent, saying so once, and trying again now and then
        fontLoader.Join();
        if (!fontLoaded) {
            std::cerr << "bridgefront: cannot start the renderer: " << fontLoaded.ErrorText();
            return 1;
        }
        if (const Result<void> started = renderer.Init(); !started) {
            std::cerr << "bridgefront: cannot start the renderer: " << started.ErrorText();
            return 1;
        }
        TraceStart("renderer (font atlas, shaders)");

        builder.Join();
        if (sessionThrew) {
            std::rethrow_exception(sessionThrew);
        }
        if (!sessionStarted) {
            std::cerr << sessionStarted.ErrorText();
            return 2;
        }
        if (!outputsOpened) {
            std::cerr << "bridgefront: " << outputsOpened.ErrorText();
            return 2;
        }
        if (!firstStepPlayed) {
            scene->screenSize = glm::vec2(window.FramebufferSize());
        }
        TraceStart("session joined");
        audioOpener.Join();
        TraceStart("audio device");
        last = Clock::now();
        return 0;
    }

    bool Frame() override
    {
        if (!running || (options.frames >= 0 && frame >= options.frames)) {
            return false;
        }
        if (presented && !soundsRendered) {
            // Once the first picture is up, rather than before it: the sounds not played yet are
            // rendered now, so that none costs the rendering in the frame that first plays it. A run
            // that ends with its first picture never needs them.
            soundsRendered = true;
            audio->RenderAll();
            TraceStart("sounds rendered");
        }
        for (const WindowEvent& e : window.PollEvents()) {
            switch (e.type) {
            case WindowEvent::Type::Quit:
                running = false;
                break;
            case WindowEvent::Type::Resized:
                scene->screenSize = glm::vec2(e.size);
                break;
            case WindowEvent::Type::FocusLost:
            case WindowEvent::Type::Minimized:
                SetAppPaused(true);
                break;
            case WindowEvent::Type::FocusGained:
            case WindowEvent::Type::Restored:
                SetAppPaused(false);
                break;
            case WindowEvent::Type::KeyDown:
                if (e.repeat) {
                    break;
                }
                if (e.key == "Escape" || e.key == "P") {
                    session.Send(AppEvent::PauseKey);
                } else if (e.key == "F3") {
                    session.Send(AppEvent::FrameRateKey);
                }
                break;
            default:
                // While the bot plays, a stray mouse must not mix into its drawing or its recording.
                if (!bot) {
                    pointer.Handle(e, scene->input);
                }
                break;
            }
        }
        const auto now = Clock::now();
        const float wall = std::chrono::duration<float>(now - last).count();
        last = now;
        // Screenshots of a set number of frames use the fixed frame time, so they show the same moment.
        const float dt = options.frames >= 0 ? float(options.dt) : std::max(wall, 1e-4f);
        if (firstStepPlayed) {
            firstStepPlayed = false;  // by the start, beside the renderer's
        } else {
            PlayStep(dt);
        }
        device.Queue(audio->FrameBlock());

        const glm::ivec2 size = window.FramebufferSize();
        scene->screenSize = glm::vec2(size);
        scene->safeAreaInsets = QuerySafeAreaInsets();
        const bool lastFrame = options.frames >= 0 && frame + 1 == options.frames;
        // A scene loaded at the end of this frame starts in the next one: until then the window keeps
        // the last picture rather than show the new scene unstarted.
        if (!session.ReadyToDraw() && !(lastFrame && !options.screenshot.empty())) {
            ++frame;
            return true;
        }
        if (!presented) {
            TraceStart("first frame played (game, sounds)");
        }
        renderer.Render(sceneRenderer.Describe(*scene, dt), size);
        if (lastFrame && !options.screenshot.empty()) {
            if (const Result<void> written = WritePng(options.screenshot, size.x, size.y, renderer.ReadPixels(size));
                !written) {
                std::cerr << "bridgefront: " << written.ErrorText();
                status = 1;
                running = false;
            }
        }
        if (!presented) {
            TraceStart("first frame drawn");
        }
        window.SwapBuffers();
        if (!presented) {
            presented = true;
            TraceStart("first frame presented");
            TraceLaunchToFirstPresent();
        }
        ++frame;
        return true;
    }

    int Finish() override
    {
        TraceStart("frames done");
        // Leaving: coins on their way to the counter are stored before the window goes, even after a
        // pause, as the game runs on behind an unfocused window.
        session.Send(AppEvent::AppPaused);
        for (const Result<void>& closed : {recorder.Close(), dump.Close()}) {
            if (!closed) {
                std::cerr << "bridgefront: " << closed.ErrorText();
                return 1;
            }
        }
        if (bot) {
            std::cout << "autoplay: " << bot->Won() << " won, " << bot->Lost() << " lost" << std::endl;
        }
        return status;
    }

    // Without vsync the frame rate is held at the target the game asked for.
    double MinFrameSeconds() const override
    {
        const int target = scene->time.targetFrameRate;
        return !window.IsVsync() && target > 0 ? 1.0 / target : 0.0;
    }

    // Hidden, the game pauses behind its pause panel through the app's pause hook; shown again, it
    // stays there until the player taps Resume.
    void SetHidden(bool hidden) override { SetAppPaused(hidden); }

    nlohmann::json Describe() const override { return DescribePlay(*scene, session.Manager(), appPaused); }

private:
    // The recording and the audio dump, when asked for; the error says which could not be opened.
    Result<void> OpenOutputs()
    {
        if (!options.record.empty()) {
            if (Result<void> recording = recorder.Open(options.record, session, float(options.dt)); !recording) {
                return recording;
            }
        }
        if (!options.audioDump.empty()) {
            if (Result<void> dumping = dump.Open(options.audioDump, *audio); !dumping) {
                return dumping;
            }
        }
        return {};
    }

    // The game's part of a frame: the bot, the session, the recording and the dump. The mixed block
    // stays in the audio system until the frame queues it for the device.
    void PlayStep(float dt)
    {
        if (bot) {
            bot->BeforeFrame(*scene);
        }
        const glm::vec2 screen = scene->screenSize;
        session.Step(dt);
        recorder.RecordFrame(dt, screen, scene->input.FrameEvents(), session.FrameAppEvents());
        dump.WriteFrame();
        if (bot) {
            bot->AfterFrame(*scene);
            running = running && !bot->Done();
        }
    }

    void SetAppPaused(bool on)
    {
        if (appPaused != on) {
            appPaused = on;
            session.Send(on ? AppEvent::AppPaused : AppEvent::AppResumed);
        }
    }

    const AppOptions options;
    Window window;
    GlRenderer renderer;
    GameSession session;
    Scene* scene = nullptr;
    SceneRenderer sceneRenderer;
    PrimaryPointer pointer;
    ReplayRecorder recorder;
    AudioSystem* audio = nullptr;
    bool presented = false;       // the first picture is up
    bool firstStepPlayed = false; // the start played the first frame's step, on the session's thread
    bool soundsRendered = false;
    AudioDevice device;
    AudioDump dump;
    std::optional<Autoplay> bot;
    bool running = true;
    bool appPaused = false;
    int status = 0;
    int64_t frame = 0;
    Clock::time_point last;
};

}  // namespace

std::optional<unsigned long long> ProcessStartTicks(std::string_view procStat)
{
    // The command's name, in parentheses, may hold spaces and parentheses itself: the fields are
    // counted from the last ')'. The start time is the 22nd field, the 20th after the name.
    const size_t close = procStat.rfind(')');
    if (close == std::string_view::npos) {
        return std::nullopt;
    }
    std::istringstream fields{std::string(procStat.substr(close + 1))};
    std::string field;
    int count = 0;
    while (count < 20 && fields >> field) {
        ++count;
    }
    if (count < 20 || field.empty() || field.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    errno = 0;
    const unsigned long long ticks = std::strtoull(field.c_str(), nullptr, 10);
    if (errno == ERANGE) {
        return std::nullopt;
    }
    return ticks;
}

int RunWindowed(const AppOptions& options)
{
    auto game = std::make_unique<WindowedGame>(options);
    if (const int failed = game->Start(); failed != 0) {
        return failed;
    }
    const int status = RunFrames(std::move(game));
    TraceStart("window closed");
    return status;
}

}  // namespace bf
