#include "app/WindowedRun.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <optional>
#include <thread>

#include "app/AudioDevice.h"
#include "app/AudioDump.h"
#include "app/Png.h"
#include "app/PrimaryPointer.h"
#include "app/SceneRenderer.h"
#include "app/Window.h"
#include "app/render/GlRenderer.h"
#include "bot/Autoplay.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Scene.h"
#include "session/GameSession.h"
#include "session/ReplayRecorder.h"

namespace bf {
namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

int RunWindowed(const AppOptions& options)
{
    Window window;
    WindowConfig config;
    config.size = {options.width, options.height};
    config.vsync = options.vsync;
    config.hidden = !options.screenshot.empty() && options.frames >= 0;
    if (const Result<void> opened = window.Open(config); !opened) {
        std::cerr << "bridgefront: cannot open a window: " << opened.ErrorText();
        return 1;
    }
    GlRenderer renderer;
    if (const Result<void> started = renderer.Init(); !started) {
        std::cerr << "bridgefront: cannot start the renderer: " << started.ErrorText();
        return 1;
    }

    GameSession session;
    SessionOptions s;
    s.contentPath = options.content;
    s.dataDir = options.dataDir;
    s.seed = options.seed.value_or(uint64_t(Clock::now().time_since_epoch().count()));
    s.level = options.level;
    s.screenSize = glm::vec2(window.FramebufferSize());
    if (const Result<void> started = session.Start(s); !started) {
        std::cerr << started.ErrorText();
        return 2;
    }

    SceneRenderer sceneRenderer;
    PrimaryPointer pointer;
    Scene* scene = &session.GetScene();
    ReplayRecorder recorder;
    if (const Result<void> recording = options.record.empty() ? Result<void>()
                                                               : recorder.Open(options.record, session, float(options.dt));
        !recording) {
        std::cerr << "bridgefront: " << recording.ErrorText();
        return 2;
    }
    AudioSystem& audio = *AudioSystem::Of(*scene);
    AudioDevice device;
    device.Open();  // or silent, saying so once, and trying again now and then
    AudioDump dump;
    if (const Result<void> dumping = options.audioDump.empty() ? Result<void>() : dump.Open(options.audioDump, audio);
        !dumping) {
        std::cerr << "bridgefront: " << dumping.ErrorText();
        return 2;
    }
    std::optional<Autoplay> bot;
    if (options.autoplay) {
        AutoplayOptions a;
        a.levelsToWin = options.levels;
        a.probeCrossings = options.probeCrossings;
        bot.emplace(a);
        bot->onAttempt = [](const AttemptRecord& r) { std::cout << r.Describe() << std::endl; };
    }
    bool running = true;
    bool appPaused = false;
    bool soundsRendered = false;
    auto last = Clock::now();
    for (int64_t frame = 0; running && (options.frames < 0 || frame < options.frames); ++frame) {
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
                if (!appPaused) {
                    appPaused = true;
                    session.Send(AppEvent::AppPaused);
                }
                break;
            case WindowEvent::Type::FocusGained:
            case WindowEvent::Type::Restored:
                if (appPaused) {
                    appPaused = false;
                    session.Send(AppEvent::AppResumed);
                }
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
        if (bot) {
            bot->BeforeFrame(*scene);
        }
        const glm::vec2 screen = scene->screenSize;
        session.Step(dt);
        recorder.RecordFrame(dt, screen, scene->input.FrameEvents(), session.FrameAppEvents());
        device.Queue(audio.FrameBlock());
        dump.WriteFrame();
        if (bot) {
            bot->AfterFrame(*scene);
            running = running && !bot->Done();
        }

        const glm::ivec2 size = window.FramebufferSize();
        scene->screenSize = glm::vec2(size);
        const bool last_frame = options.frames >= 0 && frame + 1 == options.frames;
        // A scene loaded at the end of this frame starts in the next one: until then the window keeps
        // the last picture rather than show the new scene unstarted.
        if (!session.ReadyToDraw() && !(last_frame && !options.screenshot.empty())) {
            continue;
        }
        renderer.Render(sceneRenderer.Describe(*scene, dt), size);
        if (last_frame && !options.screenshot.empty()) {
            if (const Result<void> written = WritePng(options.screenshot, size.x, size.y, renderer.ReadPixels(size));
                !written) {
                std::cerr << "bridgefront: " << written.ErrorText();
                return 1;
            }
        }
        window.SwapBuffers();
        if (!soundsRendered) {
            // Once the first picture is up, rather than before it: the sounds not played yet are
            // rendered now, so that none costs the rendering in the frame that first plays it.
            soundsRendered = true;
            audio.RenderAll();
        }

        // Without vsync the frame rate is held at the target the game asked for.
        const int target = scene->time.targetFrameRate;
        if (!window.IsVsync() && target > 0) {
            const auto budget = std::chrono::duration<double>(1.0 / target);
            const auto spent = Clock::now() - now;
            if (spent < budget) {
                std::this_thread::sleep_for(budget - spent);
            }
        }
    }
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
    return 0;
}

}  // namespace bf
