#include "app/HeadlessRuns.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <vector>

#include "app/AudioDump.h"
#include "bot/Autoplay.h"
#include "platform/audio/AudioSystem.h"
#include "platform/content/ContentStamp.h"
#include "platform/navigation/NavMeshBakeFile.h"
#include "platform/content/SceneContent.h"
#include "platform/core/Scene.h"
#include "platform/log/Log.h"
#include "platform/sdk/SdkRecorder.h"
#include "platform/storage/Settings.h"
#include "session/GameSession.h"
#include "session/OptionValues.h"
#include "session/Replay.h"
#include "session/ReplayRecorder.h"

namespace bf {
namespace {

constexpr int kExitGaveUp = 1;
constexpr int kExitBadInput = 2;
constexpr int64_t kPlainHeadlessFrames = 600;
// However the bot fares, a run ends: this much game time is far more than any campaign takes.
constexpr double kMaxBotSeconds = 6.0 * 3600.0;
// A dump goes on past the bot's last move until the effects have died away (the last coins' chimes).
constexpr double kMaxDumpTailSeconds = 3.0;

int Fail(const std::string& message)
{
    std::cerr << "bridgefront: " << message << '\n';
    return kExitBadInput;
}

template <class T>
int Fail(const Result<T>& result)
{
    std::cerr << "bridgefront: " << result.ErrorText();
    return kExitBadInput;
}

// What the end of a run must still do when the process goes at once: nothing else holds data that
// outlives it (the analytics log is appended and closed call by call, the dump and the recording are
// closed before this).
int EndRun(const AppOptions& options, int status)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__EMSCRIPTEN__)
    (void)options;
    return status;
#else
    if (!options.endProcessWhenDone) {
        return status;
    }
    // Folds the settings' write-ahead log back into the file, as a normal close does.
    Settings::Instance().Close();
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(status);
#endif
}

SessionOptions SessionFrom(const AppOptions& options)
{
    SessionOptions s;
    s.contentPath = options.content;
    s.dataDir = options.dataDir;
    s.seed = options.seed.value_or(uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()));
    s.level = options.level;
    s.screenSize = {float(options.width), float(options.height)};
    // Without a dump nothing hears a headless run.
    s.audioHeard = !options.audioDump.empty();
    s.contentStamp = ContentStamp::PathBesideProgram();
    s.navigationBakes = ContentStamp::PathBesideProgram(NavMeshBakeFile::kFileName);
    return s;
}

bool StartSession(GameSession& session, const SessionOptions& s)
{
    const Result<void> started = session.Start(s);
    std::cerr << started.ErrorText();
    return started.Ok();
}

Result<void> OpenDump(AudioDump& dump, const AppOptions& options, GameSession& session)
{
    return options.audioDump.empty() ? Result<void>() : dump.Open(options.audioDump, *AudioSystem::Of(session.GetScene()));
}

}  // namespace

int RunHeadlessPlay(const AppOptions& options)
{
    if (!options.replay.empty()) {
        return RunReplay(options);
    }
    GameSession session;
    if (!StartSession(session, SessionFrom(options))) {
        return kExitBadInput;
    }
    const float dt = float(options.dt);
    ReplayRecorder recorder;
    if (!options.record.empty()) {
        if (const Result<void> recording = recorder.Open(options.record, session, dt); !recording) {
            return Fail(recording);
        }
    }
    AudioDump dump;
    if (const Result<void> dumping = OpenDump(dump, options, session); !dumping) {
        return Fail(dumping);
    }
    std::optional<Autoplay> bot;
    if (options.autoplay) {
        // The run prints its own summary; the game's debug chatter stays in the log's memory.
        Log::SetEchoToStderr(false);
        AutoplayOptions a;
        a.levelsToWin = options.levels > 0 ? options.levels : session.Content().LevelCount();
        a.probeCrossings = options.probeCrossings;
        bot.emplace(a);
        bot->onAttempt = [](const AttemptRecord& r) { std::cout << r.Describe() << std::endl; };
    }
    // A bot run stops within the frames a replay may have, so that its recording plays back.
    const int64_t limit = options.frames >= 0 ? options.frames
                          : bot              ? std::min(int64_t(kMaxBotSeconds / double(dt)), OptionValues::kMaxFrames)
                                             : kPlainHeadlessFrames;
    Scene& scene = session.GetScene();
    for (int64_t i = 0; i < limit && !(bot && bot->Done()); ++i) {
        if (bot) {
            bot->BeforeFrame(scene);
        }
        const glm::vec2 screen = scene.screenSize;
        session.Step(dt);
        recorder.RecordFrame(dt, screen, scene.input.FrameEvents(), session.FrameAppEvents());
        dump.WriteFrame();
        if (bot) {
            bot->AfterFrame(scene);
        }
    }
    const AudioSystem& audio = *AudioSystem::Of(scene);
    for (int64_t i = 0; dump.IsOpen() && bot && i < int64_t(kMaxDumpTailSeconds / double(dt)) && !audio.EffectsQuiet();
         ++i) {
        const glm::vec2 screen = scene.screenSize;
        session.Step(dt);
        recorder.RecordFrame(dt, screen, scene.input.FrameEvents(), session.FrameAppEvents());
        dump.WriteFrame();
    }
    // The run ends as the app would close: what is still on its way to the counter is stored.
    session.Send(AppEvent::AppPaused);
    for (const Result<void>& closed : {recorder.Close(), dump.Close()}) {
        if (!closed) {
            std::cerr << "bridgefront: " << closed.ErrorText();
            return kExitGaveUp;
        }
    }
    if (!bot) {
        return EndRun(options, 0);
    }
    std::cout << "autoplay: " << bot->Won() << " won, " << bot->Lost() << " lost" << std::endl;
    const bool ranOutOfFrames = !bot->Done() && options.frames >= 0;
    return EndRun(options, bot->Succeeded() || ranOutOfFrames ? 0 : kExitGaveUp);
}

int RunReplay(const AppOptions& options)
{
    if (!options.record.empty()) {
        return Fail("--replay plays a recording back; it cannot --record at the same time");
    }
    if (options.autoplay) {
        return Fail("--replay plays the recorded input; it cannot be combined with --autoplay");
    }
    const Result<Replay> replay = Replay::Load(options.replay);
    if (!replay) {
        return Fail(replay);
    }
    // The same content, byte for byte, or the run would go elsewhere.
    std::string content = options.content;
    if (content.empty()) {
        const Result<std::string> found = replay->FindContent(options.replay);
        if (!found) {
            return Fail(found);
        }
        content = *found;
    } else {
        const Result<std::string> fingerprint = Replay::ContentFingerprint(content);
        if (!fingerprint) {
            return Fail(options.replay + ": the scene file " + content + " cannot be read");
        }
        if (*fingerprint != replay->contentHash) {
            return Fail(options.replay + ": recorded with another scene file than " + content + " (fingerprint " +
                        replay->contentHash + ", this one " + *fingerprint + ")");
        }
    }

    // A fresh data folder, so that the stored state at the end is the run's alone; the player's own
    // progress is never touched.
    std::string dataDir = options.dataDir;
    namespace fs = std::filesystem;
    // A folder made here for the replay goes again if the replay cannot start in it.
    struct OwnFolder {
        std::string path;
        bool keep = false;
        ~OwnFolder()
        {
            std::error_code ec;
            if (!path.empty() && !keep) {
                fs::remove_all(path, ec);
            }
        }
    } own;
    if (dataDir.empty()) {
        std::string pattern = (fs::temp_directory_path() / "bridgefront-replay-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            return Fail("cannot make a data folder for the replay in " + fs::temp_directory_path().string());
        }
        dataDir = pattern;
        own.path = pattern;
    } else {
        std::error_code ec;
        for (const char* file : {Settings::kFileName, SdkRecorder::kFileName}) {
            if (fs::exists(fs::path(dataDir) / file, ec)) {
                return Fail("--data-dir " + dataDir + " already holds " + file +
                            "; a replay needs a data folder of its own");
            }
        }
        fs::create_directories(dataDir, ec);
    }
    if (!Settings::Instance().Open(dataDir)) {
        return Fail("cannot open the settings in " + dataDir);
    }
    Replay::RestoreSettings(replay->settings);

    SessionOptions s;
    s.contentPath = content;
    s.dataDir = dataDir;
    s.seed = replay->seed;
    s.level = replay->level;
    s.screenSize = replay->screen;
    s.audioHeard = !options.audioDump.empty();
    s.contentStamp = ContentStamp::PathBesideProgram();
    s.navigationBakes = ContentStamp::PathBesideProgram(NavMeshBakeFile::kFileName);
    GameSession session;
    if (!StartSession(session, s)) {
        return kExitBadInput;
    }
    own.keep = true;  // the run's stored state is there to be looked at
    Log::SetEchoToStderr(false);
    AudioDump dump;
    if (const Result<void> dumping = OpenDump(dump, options, session); !dumping) {
        return Fail(dumping);
    }
    Scene& scene = session.GetScene();
    glm::vec2 screen = replay->screen;
    size_t next = 0;
    for (int64_t i = 0; i < replay->frameCount; ++i) {
        float dt = replay->dt;
        if (next < replay->frames.size() && replay->frames[next].index == i) {
            const Replay::Frame& f = replay->frames[next++];
            screen = f.screen.value_or(screen);
            dt = f.dt.value_or(dt);
            for (const AppEvent e : f.appEvents) {
                session.Send(e);
            }
            for (const PointerEvent& e : f.events) {
                scene.input.Feed(e);
            }
        }
        scene.screenSize = screen;
        session.Step(dt);
        dump.WriteFrame();
    }
    if (const Result<void> closed = dump.Close(); !closed) {
        return Fail(closed);
    }
    // As the recorded run ended.
    session.Send(AppEvent::AppPaused);
    std::cout << "replay: " << replay->frameCount << " frames played; data folder " << dataDir << std::endl;
    return EndRun(options, 0);
}

}  // namespace bf
