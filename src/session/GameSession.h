#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Result.h"
#include "platform/core/Scene.h"
#include "session/AppEvent.h"

namespace bf {

class SceneContent;
class GameManager;

struct SessionOptions {
    std::string contentPath;          // "" for the default scene file
    std::string dataDir;              // "" for the default data folder
    uint64_t seed = 1;
    std::optional<int32_t> level;     // show this level index instead of the stored progress
    glm::vec2 screenSize{540.0f, 960.0f};
    bool audioHeard = true;           // false: no device and no dump, so no sound is rendered or mixed
    std::string contentStamp;         // a build's stamp that may vouch for the content (ContentStamp); "" for none
    std::string navigationBakes;      // the build's baked navigation meshes (NavMeshBakeFile); "" for none
};

// One run of the game without a window: content loaded and checked, settings and analytics opened in
// the data folder, the random generator seeded, the scene built. The app, the bot, replays and tests
// all start the game through this, so they all run the same game.
class GameSession {
public:
    // Fails with the content's faults, a bad --level or a --data-dir that cannot hold the data.
    Result<void> Start(const SessionOptions& options);

    Scene& GetScene() { return *scene; }
    GameManager* Manager() const;
    const SceneContent& Content() const { return *content; }
    const SessionOptions& Options() const { return options; }

    // One frame: the app's events sent since the last one go into it.
    void Step(float deltaSeconds);

    // Acts on an app event now, between frames, and keeps it for the next frame's record. The browser
    // build sends AppPaused when its page is hidden, the desktop when the window loses focus or
    // closes: the behaviours hear of it through their pause hook and store what the player has earned.
    void Send(AppEvent event);
    // The app events the last Step took, for the recorder.
    const std::vector<AppEvent>& FrameAppEvents() const { return frameAppEvents; }

    // False between a scene load and the first frame of the new scene: a scene that has not started
    // yet shows its HUD as authored over an empty sea, so the app draws nothing new then.
    bool ReadyToDraw() const;

private:
    Result<void> OpenDataFolder();

    SessionOptions options;
    std::shared_ptr<SceneContent> content;
    std::unique_ptr<Scene> scene;
    std::vector<AppEvent> pendingAppEvents;
    std::vector<AppEvent> frameAppEvents;
};

}  // namespace bf
