#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/sdk/SdkRecorder.h"
#include "session/GameSession.h"
#include "support/Fixtures.h"

namespace bf {

class GameManager;

// Drives a real scene headless: loads a fixture (or the real content), steps frames at a fixed frame
// time, feeds the pointer the way a finger does, and exposes the log, the stored settings and the
// analytics calls for the checks.
class SceneTestContext {
public:
    struct Options {
        uint64_t seed = 1;
        std::optional<int32_t> level;
        float dt = 1.0f / 60.0f;
        std::string dataDir;  // "" for a fresh temporary folder, removed afterwards
        bool freshProcess = true;  // reset static game state, log and analytics records first
        std::string contentStamp{};  // a build's stamp of the content (ContentStamp); "" for none
    };

    // `fixture`: a file name under tests/fixtures, an absolute path, or JSON text starting with '{'.
    explicit SceneTestContext(const std::string& fixture);
    SceneTestContext(const std::string& fixture, Options options);
    ~SceneTestContext();
    SceneTestContext(const SceneTestContext&) = delete;
    SceneTestContext& operator=(const SceneTestContext&) = delete;

    Scene& GetScene() { return session.GetScene(); }
    GameSession& Session() { return session; }
    GameManager& Manager();
    const std::string& DataDir() const { return dataDir; }
    float Dt() const { return options.dt; }

    void Step(int frames = 1);
    // Steps whole frames until at least `seconds` of scene time have passed.
    void Simulate(float seconds);
    // Steps until `done` holds or the time runs out; returns whether it held.
    template <class F>
    bool StepUntil(F done, float maxSeconds)
    {
        const int frames = int(maxSeconds / options.dt) + 1;
        for (int i = 0; i < frames; ++i) {
            if (done()) {
                return true;
            }
            Step();
        }
        return done();
    }
    double Time() { return GetScene().time.time; }

    // Where the player sees it this moment: through the drawn view, which blends between cameras.
    glm::vec2 ScreenOf(glm::vec3 world);
    void PointerDown(glm::vec2 screen);
    void PointerMove(glm::vec2 screen);
    void PointerUp(glm::vec2 screen);
    // A finger: down on the first point, then one point per `framesPerPoint` frames along the path
    // (screen positions computed as it goes), up on the last; steps the frames it takes.
    void DrawStroke(const std::vector<glm::vec3>& worldPath, int framesPerPoint = 1);

    std::vector<std::string> LogLines() const;
    size_t CountLog(const std::string& prefix) const;
    std::vector<SdkCall> Calls(const std::string& sdk = "", const std::string& call = "") const;

    std::optional<int32_t> Stored(const std::string& key) const;

private:
    void Start(const std::string& fixture);

    Options options;
    GameSession session;
    std::string dataDir;
    std::unique_ptr<fixture::TempDir> ownDataDir;  // when no data folder was given
    std::unique_ptr<fixture::TempDir> inlineDir;   // holds the scene file of JSON text

};

}  // namespace bf
