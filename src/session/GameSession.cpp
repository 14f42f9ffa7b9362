#include "session/GameSession.h"

#include <filesystem>

#include "flow/GameComponents.h"
#include "flow/GameManager.h"
#include "flow/PauseMenu.h"
#include "flow/PlayerSettings.h"
#include "platform/content/SceneContent.h"
#include "platform/audio/AudioSystem.h"
#include "platform/content/ContentStamp.h"
#include "platform/content/SceneSetup.h"
#include "platform/log/Log.h"
#include "platform/navigation/NavMeshCache.h"
#include "platform/random/Random.h"
#include "platform/sdk/SdkRecorder.h"
#include "platform/storage/Settings.h"
#include "session/GameFiles.h"
#include "session/LevelBuildPlan.h"

namespace bf {
namespace {

constexpr const char* kNoFolderNotice = "Progress is not being saved: no folder to save in";

}  // namespace

GameManager* GameSession::Manager() const
{
    Object* object = scene->FindWithTag(GameManager::kTag);
    return object ? object->GetComponent<GameManager>() : nullptr;
}

Result<void> GameSession::OpenDataFolder()
{
    const bool chosen = !options.dataDir.empty();
    const std::string dataDir = chosen ? options.dataDir : DefaultDataDir();
    // A damaged or busy settings file is no failure (the store deals with it); a folder that cannot
    // hold the files is. A folder the player named is then an error before the game starts; only the
    // default folder falls back, to a store in memory, and the player is told on screen.
    Result<void> opened = Settings::Instance().Open(dataDir);
    if (opened) {
        opened = SdkRecorder::SetDataDir(dataDir);
    }
    if (opened) {
        return {};
    }
    const Error& fault = opened.GetErrors().front();
    const std::string reason =
        (fault.file == dataDir ? "" : std::filesystem::path(fault.file).filename().string() + " ") + fault.message;
    if (chosen) {
        Settings::Instance().OpenInMemory();
        (void)SdkRecorder::SetDataDir("");
        return Error{"", "--data-dir " + dataDir, "cannot hold the game's data: " + reason};
    }
    Log::Warning("data: " + dataDir + ": cannot hold the game's data: " + reason + "; playing without saving progress");
    Settings::Instance().OpenInMemory(kNoFolderNotice);
    (void)SdkRecorder::SetDataDir("");
    return {};
}

bool GameSession::ReadyToDraw() const { return scene && scene->HasStartedSinceBuild(); }

Result<void> GameSession::Start(const SessionOptions& opts)
{
    options = opts;
    RegisterPlatformComponents();
    RegisterGameComponents();

    const std::string path = options.contentPath.empty() ? DefaultScenePath() : options.contentPath;
    NavMeshCache::UseBakedFile(options.navigationBakes, ContentStamp::ProgramBuildId());
    // The first build below is the check of the file's objects: no trial build in a scene of its own.
    auto loaded = SceneContent::Load(path, true, SceneContent::Validation::FirstBuild, options.contentStamp);
    if (!loaded) {
        return loaded.GetErrors();
    }
    content = std::move(loaded).Value();
    if (options.level && (*options.level < 0 || *options.level >= content->LevelCount())) {
        return Error{"", "--level " + std::to_string(*options.level),
                     "not a level of " + path + " (it has " + std::to_string(content->LevelCount()) + " levels, 0 to " +
                         std::to_string(content->LevelCount() - 1) + ")"};
    }

    Random::Seed(options.seed);

    // Known from the first build, which builds every level: the later ones build only the level
    // their controller will show.
    auto plan = std::make_shared<std::optional<LevelBuildPlan>>();
    // The plan read from the file instead, until the first build's controller has confirmed it.
    auto unconfirmed = std::make_shared<bool>(false);
    Result<void> opened;
    bool folderOpen = false;
    // A file the build step has checked in full has no faulty object left to find, so its data folder
    // opens before the first build: the stored progress says which level that build needs.
    if (content->IsWhollyChecked()) {
        opened = OpenDataFolder();
        if (!opened) {
            return opened;
        }
        folderOpen = true;
        if (auto authored = LevelBuildPlan::Authored(content->Outline(), options.level);
            authored && !authored->LeftOut().empty()) {
            *plan = std::move(authored);
            *unconfirmed = true;
        }
    }
    for (;;) {
        scene = std::make_unique<Scene>();
        scene->screenSize = options.screenSize;
        InstallSceneSystems(*scene);
        AudioSystem::Of(*scene)->LoadSounds(content->Sounds());
        AudioSystem::Of(*scene)->SetHeard(options.audioHeard);
        const auto level = options.level;
        std::shared_ptr<SceneContent> shown = content;
        auto faults = std::make_shared<Errors>();
        auto disagreed = std::make_shared<bool>(false);
        scene->SetBuilder([shown, level, faults, plan, unconfirmed, disagreed](Scene& s, int buildIndex) {
            if (buildIndex != 0) {
                return false;  // the game has one scene
            }
            if (Result<void> built = shown->Instantiate(s, *plan ? (*plan)->LeftOut() : std::set<std::string>{});
                !built) {
                *faults = built.GetErrors();
                return false;
            }
            Object* o = s.FindWithTag(GameManager::kTag);
            auto* manager = o ? o->GetComponent<GameManager>() : nullptr;
            if (manager) {
                if (level) {
                    manager->isLoadLevel = false;
                    manager->levelToLoad = std::to_string(*level);
                }
                if (!*plan) {
                    *plan = LevelBuildPlan::Of(*manager, shown->Outline());
                }
            }
            if (*unconfirmed) {
                *unconfirmed = false;
                if (!manager || !(*plan)->Agrees(*manager, shown->Outline())) {
                    *disagreed = true;
                    return false;
                }
            }
            return true;
        });
        // A file whose objects are faulty never opens the data folder, and its scene is dropped unwoken:
        // no hook of any behaviour runs for it. The folder is opened before the behaviours wake, as they
        // read the stored progress.
        const bool built = scene->Build(0, [&] {
            if (!folderOpen) {
                opened = OpenDataFolder();
                folderOpen = bool(opened);
            }
            return bool(opened);
        });
        if (built) {
            return {};
        }
        scene.reset();
        if (*disagreed) {
            // The file's plan was not the build's: build it whole, as a file without a stamp.
            plan->reset();
            continue;
        }
        if (!faults->empty()) {
            return *faults;
        }
        if (!opened) {
            return opened;
        }
        return Error{path, "", "the scene could not be built"};
    }
}

void GameSession::Step(float deltaSeconds)
{
    frameAppEvents.swap(pendingAppEvents);
    pendingAppEvents.clear();
    scene->RunFrame(deltaSeconds);
}

void GameSession::Send(AppEvent event)
{
    if (!scene) {
        return;  // a session that did not start has nothing to pause
    }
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
