#include "session/GameSession.h"

#include "flow/GameComponents.h"
#include "flow/GameManager.h"
#include "flow/PauseMenu.h"
#include "flow/PlayerSettings.h"
#include "platform/content/SceneContent.h"
#include "platform/audio/AudioSystem.h"
#include "platform/content/SceneSetup.h"
#include "platform/random/Random.h"
#include "platform/sdk/SdkRecorder.h"
#include "platform/storage/Settings.h"
#include "session/GameFiles.h"

namespace bf {

GameManager* GameSession::Manager() const
{
    Object* object = scene->FindWithTag(GameManager::kTag);
    return object ? object->GetComponent<GameManager>() : nullptr;
}

Result<void> GameSession::Start(const SessionOptions& opts)
{
    options = opts;
    RegisterPlatformComponents();
    RegisterGameComponents();

    const std::string path = options.contentPath.empty() ? DefaultScenePath() : options.contentPath;
    auto loaded = SceneContent::Load(path);
    if (!loaded) {
        return loaded.GetErrors();
    }
    content = std::move(loaded).Value();
    if (options.level && (*options.level < 0 || *options.level >= content->LevelCount())) {
        return Error{"", "--level " + std::to_string(*options.level),
                     "not a level of " + path + " (it has " + std::to_string(content->LevelCount()) + " levels, 0 to " +
                         std::to_string(content->LevelCount() - 1) + ")"};
    }

    const std::string dataDir = options.dataDir.empty() ? DefaultDataDir() : options.dataDir;
    // A bad settings file is moved aside and the game starts from defaults; only having no store at
    // all stops it.
    if (Result<void> opened = Settings::Instance().Open(dataDir); !opened) {
        return opened;
    }
    SdkRecorder::SetDataDir(dataDir);
    Random::Seed(options.seed);

    scene = std::make_unique<Scene>();
    scene->screenSize = options.screenSize;
    InstallSceneSystems(*scene);
    AudioSystem::Of(*scene)->LoadSounds(content->Sounds());
    const auto level = options.level;
    std::shared_ptr<SceneContent> shown = content;
    scene->SetBuilder([shown, level](Scene& s, int buildIndex) {
        if (buildIndex != 0) {
            return false;  // the game has one scene
        }
        if (!shown->Instantiate(s)) {
            return false;
        }
        if (level) {
            if (Object* o = s.FindWithTag(GameManager::kTag)) {
                if (auto* manager = o->GetComponent<GameManager>()) {
                    manager->isLoadLevel = false;
                    manager->levelToLoad = std::to_string(*level);
                }
            }
        }
        return true;
    });
    if (!scene->Build(0)) {
        return Error{path, "", "the scene could not be built"};
    }
    return {};
}

void GameSession::Step(float deltaSeconds)
{
    frameAppEvents.swap(pendingAppEvents);
    pendingAppEvents.clear();
    scene->RunFrame(deltaSeconds);
}

void GameSession::Send(AppEvent event)
{
    pendingAppEvents.push_back(event);
    switch (event) {
    case AppEvent::PauseKey:
        if (PauseMenu* menu = PauseMenu::Find(*scene)) {
            menu->TogglePause();
        }
        break;
    case AppEvent::FrameRateKey:
        PlayerSettings::SetOn(PlayerSettings::kShowFPS, !PlayerSettings::IsOn(PlayerSettings::kShowFPS));
        PlayerSettings::Apply(*scene);
        break;
    case AppEvent::AppPaused:
    case AppEvent::AppResumed:
        scene->SetApplicationPaused(event == AppEvent::AppPaused);
        break;
    }
}

}  // namespace bf
