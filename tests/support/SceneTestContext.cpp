#include "support/SceneTestContext.h"

#include <fstream>
#include <random>
#include <stdexcept>

#include <gtest/gtest.h>

#include "flow/GameComponents.h"
#include "flow/GameManager.h"
#include "platform/log/Log.h"
#include "platform/render/Camera.h"
#include "platform/storage/Settings.h"

namespace bf {
namespace fs = std::filesystem;

namespace {

fs::path MakeTempDir()
{
    static std::mt19937_64 rng(std::random_device{}());
    fs::path dir = fs::temp_directory_path() / ("bf-test-" + std::to_string(rng()));
    fs::create_directories(dir);
    return dir;
}

}  // namespace

SceneTestContext::SceneTestContext(const std::string& fixture) : SceneTestContext(fixture, Options{}) {}

SceneTestContext::SceneTestContext(const std::string& fixture, Options opts) : options(std::move(opts))
{
    Start(fixture);
}

SceneTestContext::~SceneTestContext()
{
    Settings::Instance().OpenInMemory();
    SdkRecorder::SetDataDir("");
    std::error_code ec;
    if (ownsDataDir) {
        fs::remove_all(dataDir, ec);
    }
    if (!inlineFile.empty()) {
        fs::remove_all(inlineFile.parent_path(), ec);
    }
}

void SceneTestContext::Start(const std::string& fixture)
{
    if (options.freshProcess) {
        ResetGameStatics();
        Log::ClearLines();
        SdkRecorder::Clear();
    }
    Log::SetEchoToStderr(false);
    if (options.dataDir.empty()) {
        dataDir = MakeTempDir().string();
        ownsDataDir = true;
    } else {
        dataDir = options.dataDir;
    }
    std::string path = fixture;
    if (!fixture.empty() && fixture.front() == '{') {
        inlineFile = MakeTempDir() / "scene.json";
        std::ofstream(inlineFile) << fixture;
        path = inlineFile.string();
    } else if (!fixture.empty() && fixture.front() != '/') {
        path = std::string(BF_TEST_FIXTURES) + "/" + fixture;
    }
    SessionOptions s;
    s.contentPath = path;
    s.dataDir = dataDir;
    s.seed = options.seed;
    s.level = options.level;
    std::vector<std::string> errors;
    if (!session.Start(s, errors)) {
        std::string all;
        for (const auto& e : errors) {
            all += e + "\n";
        }
        throw std::runtime_error("fixture did not load:\n" + all);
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
    const double end = Time() + seconds - 1e-6;
    while (Time() < end) {
        Step();
    }
}

glm::vec2 SceneTestContext::ScreenOf(glm::vec3 world)
{
    Camera* camera = Camera::Main(GetScene());
    if (!camera) {
        throw std::runtime_error("no main camera");
    }
    return glm::vec2(camera->WorldToScreenPoint(world));
}

void SceneTestContext::PointerDown(glm::vec2 screen) { GetScene().input.Feed({PointerAction::Down, screen}); }
void SceneTestContext::PointerMove(glm::vec2 screen) { GetScene().input.Feed({PointerAction::Move, screen}); }
void SceneTestContext::PointerUp(glm::vec2 screen) { GetScene().input.Feed({PointerAction::Up, screen}); }

void SceneTestContext::DrawStroke(const std::vector<glm::vec3>& worldPath, int framesPerPoint)
{
    if (worldPath.empty()) {
        return;
    }
    PointerDown(ScreenOf(worldPath.front()));
    Step();
    for (size_t i = 1; i < worldPath.size(); ++i) {
        for (int f = 0; f < framesPerPoint; ++f) {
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
        if ((sdk.empty() || c.sdk == sdk) && (call.empty() || c.call == call)) {
            out.push_back(c);
        }
    }
    return out;
}

std::optional<int32_t> SceneTestContext::Stored(const std::string& key) const
{
    const Settings& settings = Settings::Instance();
    if (!settings.HasKey(key)) {
        return std::nullopt;
    }
    return settings.GetInt(key);
}

}  // namespace bf
