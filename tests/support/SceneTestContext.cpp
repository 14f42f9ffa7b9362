/*
 * Runs a game session for tests, from loading a scene to reading back what it logged, stored and
 * reported. Construction goes through Start, which clears leftovers of earlier tests, chooses the
 * data folder, turns the fixture argument into a path and starts the session. After that, time
 * moves only through Step, on which Simulate and DrawStroke are built. Settings, Log and
 * SdkRecorder are shared by the whole process, so the queries show their current state rather than
 * something owned by one context.
 */
#include "support/SceneTestContext.h"

#include <fstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "flow/GameComponents.h"
#include "flow/GameManager.h"
#include "platform/log/Log.h"
#include "platform/render/DrawnView.h"
#include "platform/storage/Settings.h"

namespace bf {

SceneTestContext::SceneTestContext(const std::string& fixture) : SceneTestContext(fixture, Options{}) {}

SceneTestContext::SceneTestContext(const std::string& fixture, Options opts) : options(std::move(opts))
{
    Start(fixture);
}

SceneTestContext::~SceneTestContext()
{
    // The destructor body runs before the members are destroyed, so Settings has let go of the
    // data folder by the time ownDataDir deletes it.
    Settings::Instance().OpenInMemory();
    (void)SdkRecorder::SetDataDir("");
}

void SceneTestContext::Start(const std::string& fixture)
{
    // With freshProcess off, statics, log lines and recorded calls carry over from the context
    // before.
    if (options.freshProcess) {
        ResetGameStatics();
        Log::ClearLines();
        SdkRecorder::Clear();
    }
    Log::SetEchoToStderr(false);
    if (options.dataDir.empty()) {
        ownDataDir = std::make_unique<fixture::TempDir>();
        dataDir = ownDataDir->Path();
    } else {
        dataDir = options.dataDir;
    }
    std::string path = fixture;
    // The first character decides: '{' means JSON text, '/' a path used as it is, and anything
    // else a name under the fixtures folder.
    if (!fixture.empty() && fixture.front() == '{') {
        inlineDir = std::make_unique<fixture::TempDir>();
        path = *inlineDir / "scene.json";
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the session reads it.
        std::ofstream(path) << fixture;
    } else if (!fixture.empty() && fixture.front() != '/') {
        path = std::string(BF_TEST_FIXTURES) + "/" + fixture;
    }
    SessionOptions s;
    s.contentPath = path;
    s.dataDir = dataDir;
    s.seed = options.seed;
    s.level = options.level;
    s.contentStamp = options.contentStamp;
    if (const Result<void> started = session.Start(s); !started) {
        throw std::runtime_error("fixture did not load:\n" + started.ErrorText());
    }
}

GameManager& SceneTestContext::Manager()
{
    GameManager* manager = session.Manager();
    if (!manager) {
        throw std::runtime_error("the scene has no GameManager");
    }
    return *manager;
}

void SceneTestContext::Step(int frames)
{
    for (int i = 0; i < frames; ++i) {
        session.Step(options.dt);
    }
}

void SceneTestContext::Simulate(float seconds)
{
    // The small tolerance absorbs rounding in the summed frame times; without it, a time just
    // short of the goal would cost one extra frame.
    const double end = Time() + seconds - 1e-6;
    while (Time() < end) {
        Step();
    }
}

glm::vec2 SceneTestContext::ScreenOf(glm::vec3 world)
{
    if (!DrawnView::Current(GetScene())) {
        throw std::runtime_error("no main camera");
    }
    return glm::vec2(DrawnView::WorldToScreenPoint(GetScene(), world));
}

void SceneTestContext::PointerDown(glm::vec2 screen) { GetScene().input.Feed({PointerAction::Down, screen}); }
void SceneTestContext::PointerMove(glm::vec2 screen) { GetScene().input.Feed({PointerAction::Move, screen}); }
void SceneTestContext::PointerUp(glm::vec2 screen) { GetScene().input.Feed({PointerAction::Up, screen}); }

// Three points at two frames each take 6 frames: one for the press, four for the moves and one for
// the release.
void SceneTestContext::DrawStroke(const std::vector<glm::vec3>& worldPath, int framesPerPoint)
{
    if (worldPath.empty()) {
        return;
    }
    PointerDown(ScreenOf(worldPath.front()));
    Step();
    for (size_t i = 1; i < worldPath.size(); ++i) {
        for (int f = 0; f < framesPerPoint; ++f) {
            // Projected anew for each frame, because the view may have moved since the last step.
            PointerMove(ScreenOf(worldPath[i]));
            Step();
        }
    }
    PointerUp(ScreenOf(worldPath.back()));
    Step();
}

std::vector<std::string> SceneTestContext::LogLines() const { return Log::Lines(); }

size_t SceneTestContext::CountLog(const std::string& prefix) const
{
    size_t n = 0;
    for (const auto& line : Log::Lines()) {
        // Searching backwards from position 0 can match only at the start of the line, which makes
        // this a prefix test.
        if (line.rfind(prefix, 0) == 0) {
            ++n;
        }
    }
    return n;
}

std::vector<SdkCall> SceneTestContext::Calls(const std::string& sdk, const std::string& call) const
{
    std::vector<SdkCall> out;
    for (const auto& c : SdkRecorder::Calls()) {
        // An empty filter matches everything; when both are given, both must match.
        if ((sdk.empty() || c.sdk == sdk) && (call.empty() || c.call == call)) {
            out.push_back(c);
        }
    }
    return out;
}

std::optional<int32_t> SceneTestContext::Stored(const std::string& key) const
{
    const Settings& settings = Settings::Instance();
    // Asking for the key first tells a value never stored apart from a stored 0.
    if (!settings.HasKey(key)) {
        return std::nullopt;
    }
    return settings.GetInt(key);
}

}  // namespace bf
