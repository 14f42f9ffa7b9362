// The level flow of the controller: start-up, the choice of the level, the islands and soldiers, the
// cameras, win and loss, restart; coins and upgrades; the tutorial, the start popup and the HUD.
#include <algorithm>
#include <cassert>
#include <charconv>
#include <limits>
#include <optional>
#include <string>

#include "art/GameArt.h"
#include "flow/Coin.h"
#include "flow/DataManager.h"
#include "flow/GameFeedback.h"
#include "flow/GameManager.h"
#include "flow/GameSounds.h"
#include "flow/HudPlaces.h"
#include "flow/Level.h"
#include "flow/LevelReporter.h"
#include "flow/PlayerIsland.h"
#include "flow/PlayerSettings.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Scene.h"
#include "platform/log/Log.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/RigidBody.h"
#include "platform/random/Random.h"
#include "platform/render/Camera.h"
#include "platform/render/DrawnView.h"
#include "platform/storage/Settings.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRect.h"

namespace bf {
namespace {

constexpr const char* kLevelKey = "level";
constexpr const char* kCoinInHandKey = "CoinInHand";
constexpr const char* kArmyLevelKey = "ArmyLevel";

constexpr int kTargetFramesPerSecond = 300;
constexpr float kEnemyIslandSearchSeconds = 0.2f;
constexpr float kPlayerIslandSearchSeconds = 0.2f;  // after the enemy island
constexpr float kSuccessPanelDelaySeconds = 0.2f;
constexpr float kFailPanelHoldSeconds = 0.5f;
constexpr float kPopupDelaySeconds = 0.5f;
constexpr float kPopupSlideSeconds = 0.5f;
constexpr float kHandToStartSeconds = 0.5f;
constexpr float kHandStrokeSeconds = 2.0f;
constexpr float kTutorialCycleSeconds = 3.0f;
constexpr float kFpsRefreshSeconds = 1.0f;
constexpr float kCoinScatterWorldUnits = 1.0f;  // on x and z, from the coin before
constexpr float kCoinFlightSeconds = 0.5f;
const glm::vec3 kCoinPopForceNewtons{0.0f, 50.0f, 0.0f};
const glm::vec4 kUnaffordableColor{0.5f, 0.5f, 0.5f, 1.0f};

// Shown instead of a price once the army cannot grow any further.
constexpr const char* kMaxArmyPriceText = "MAX";

LevelReporter* Analytics() { return LevelReporter::Find(); }

void SetActiveIfSet(const Ref<Object>& object, bool active)
{
    if (Object* o = object.Get()) {
        o->SetActive(active);
    }
}

constexpr const char* kAnimationParameter = "value";
constexpr float kShooterFallStaggerSeconds = 0.15f;
constexpr float kSpawnEffectSeconds = 2.0f;  // the life of every effect

// Whole decimal text only: "2" but not "2x", " 2" or "".
std::optional<int32_t> ParseDecimal(const std::string& text)
{
    int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return value;
}

// Counters stop at their top instead of wrapping round to a negative balance or level.
int32_t SaturatingAdd(int32_t value, int32_t add, int32_t top)
{
    return value >= top - add ? top : value + add;
}

// A stored value outside its range (a damaged or hand-edited store) is brought into it, with a line
// in the log; a value inside it is kept exactly as read.
int32_t StoredInRange(const char* key, int32_t stored, int32_t lo, int32_t hi)
{
    const int32_t kept = std::clamp(stored, lo, hi);
    if (kept != stored) {
        Log::Warning(std::string("settings: stored ") + key + " " + std::to_string(stored) + " is outside " +
                     std::to_string(lo) + " to " + std::to_string(hi) + "; using " + std::to_string(kept));
    }
    return kept;
}

// A run that shows a level other than the stored progress (the command line's level, or the
// content's levelToLoad) plays a level from anywhere in the campaign: its win or its army must never
// take a player's stored progress back.
void StoreProgress(const char* key, int32_t value, bool fromProgress)
{
    Settings& settings = Settings::Instance();
    if (!fromProgress && settings.HasKey(key) && settings.GetInt(key) > value) {
        return;
    }
    settings.SetInt(key, value);
}

constexpr const char* kSaveWarningName = "SaveWarning";
const glm::vec4 kSaveWarningColor{1.0f, 0.82f, 0.3f, 1.0f};

}  // namespace

// ---- Stored progress ----------------------------------------------------------------------------

void GameManager::LoadData()
{
    Settings& settings = Settings::Instance();
    if (settings.HasKey(kArmyLevelKey)) {
        // Both tables end at army level 9; a value from outside them would index past their ends.
        DataManager::armyLevel =
            StoredInRange(kArmyLevelKey, settings.GetInt(kArmyLevelKey), 0, DataManager::kMaxArmyLevel);
    }
    if (settings.HasKey(kCoinInHandKey)) {
        DataManager::coinInHand =
            StoredInRange(kCoinInHandKey, settings.GetInt(kCoinInHandKey), 0, DataManager::kMaxCoinInHand);
    }
    SaveData();
}

void GameManager::SaveData()
{
    StoreProgress(kArmyLevelKey, DataManager::armyLevel, isLevelFromProgress);
    Settings::Instance().SetInt(kCoinInHandKey, DataManager::coinInHand);
}

void GameManager::SaveLevel() { StoreProgress(kLevelKey, DataManager::level, isLevelFromProgress); }

// ---- Level flow ---------------------------------------------------------------------------------

void GameManager::Start()
{
    Scene& scene = GetScene();
    scene.time.targetFrameRate = kTargetFramesPerSecond;
    // Known before anything is stored: a run that shows a level of its own choosing keeps its hands
    // off the stored progress.
    const int32_t authoredIndex = isLoadLevel ? -1 : ParseDecimal(levelToLoad).value_or(-1);
    isLevelFromProgress = authoredIndex < 0 || authoredIndex >= int32_t(levels.size());
    LoadData();
    frontFaceMesh = scene.Instantiate(*meshPrefab);
    backFaceMesh = scene.Instantiate(*meshPrefab);
    bridgeContainer = scene.CreateObject("BridgeContainer");
    DataManager::coinsInLevel = 0;
    if (isLoadLevel) {
        LoadLevel();
    } else if (!isLevelFromProgress) {
        ShowLevel(authoredIndex);
    } else {
        Log::Warning("GameManager: levelToLoad \"" + levelToLoad + "\" is not a level index (0 to " +
                     std::to_string(int32_t(levels.size()) - 1) + "); showing the stored progress instead");
        LoadLevel();
    }
    UpdateSoldierPurchasePopup();
    UpdateCoin();
    ShowSaveWarning();
    StartRoutine(ShowPopup());
    StartRoutine(ChangeToGameplayCam());
    StartRoutine(ShowTutorial());
    // The stored choices first, so that music stored off is never heard; across a restart the loop
    // carries on where it is.
    PlayerSettings::Apply(scene);
    if (AudioSystem* audio = AudioSystem::Of(scene)) {
        audio->StartMusic(GameSounds::kMusic);
    }
}

void GameManager::LoadLevel()
{
    Settings& settings = Settings::Instance();
    const int32_t levelCount = int32_t(levels.size());
    int32_t index = 0;
    if (settings.HasKey(kLevelKey)) {
        DataManager::level = StoredInRange(kLevelKey, settings.GetInt(kLevelKey), 0, DataManager::kMaxLevel);
        index = DataManager::level;
        // Past the last level a random one is played while the counter keeps counting.
        if (index >= levelCount) {
            index = Random::Range(0, levelCount);
        }
    } else {
        DataManager::level = 0;
        settings.SetInt(kLevelKey, 0);
    }
    if (DataManager::isLevelRestarting) {
        DataManager::attempt = SaturatingAdd(DataManager::attempt, 1, std::numeric_limits<int32_t>::max());
        // The lost level object comes back, whatever the stored counter would choose now.
        ShowLevel(DataManager::activeLevel);
        if (LevelReporter* analytics = Analytics()) {
            analytics->LevelRetry(DataManager::level, DataManager::attempt);
        }
        return;
    }
    DataManager::attempt = 1;
    ShowLevel(index);
}

std::optional<int32_t> GameManager::PlannedLevel(bool isLoadLevel, const std::string& levelToLoad, int32_t levelCount)
{
    // The same choice as Start's and LoadLevel's, without their effects.
    const int32_t authoredIndex = isLoadLevel ? -1 : ParseDecimal(levelToLoad).value_or(-1);
    if (!isLoadLevel && authoredIndex >= 0 && authoredIndex < levelCount) {
        return authoredIndex;
    }
    if (DataManager::isLevelRestarting) {
        return DataManager::activeLevel;
    }
    Settings& settings = Settings::Instance();
    if (!settings.HasKey(kLevelKey)) {
        return 0;
    }
    const int32_t level = std::clamp(settings.GetInt(kLevelKey), 0, DataManager::kMaxLevel);
    return level < levelCount ? std::optional<int32_t>(level) : std::nullopt;
}

void GameManager::ShowLevel(int32_t index)
{
    assert(levels[size_t(index)].Get() && "the level to show was left out of the scene's build");
    Object& shown = *levels[size_t(index)];
    shown.SetActive(true);
    currentLevel = &shown;
    drawLength = shown.GetComponent<Level>()->drawLength;
    DataManager::activeLevel = index;
    // The label shows the progress counter, which past the last level differs from the index.
    txtLevel->text = "Level " + std::to_string(DataManager::level + 1);
    for (size_t i = 0; i < levels.size(); ++i) {
        if (int32_t(i) != index) {
            GetScene().Destroy(levels[i].Get());
        }
    }
    StartRoutine(FindIslands());
}

Routine GameManager::FindIslands()
{
    // The other levels are destroyed at the end of the first frame (or were never built), so these
    // searches can only meet the shown level's islands.
    co_await Wait(kEnemyIslandSearchSeconds);
    enemyIsland = GetScene().FindWithTag("EnemyIsland");
    co_await Wait(kPlayerIslandSearchSeconds);
    playerIsland = GetScene().FindWithTag(PlayerIsland::kTag);
    LoadSoldiers();
    if (LevelReporter* analytics = Analytics()) {
        analytics->LevelStart(DataManager::level, DataManager::attempt);
    }
}

void GameManager::LoadSoldiers()
{
    Object* island = playerIsland.Get();
    PlayerIsland* spawner = island ? island->GetComponent<PlayerIsland>() : nullptr;
    if (!spawner) {
        Log::Warning("GameManager: the shown level has no active island tagged PlayerIsland with a PlayerIsland");
        return;
    }
    spawner->SpawnSoldiers(DataManager::soldiersInArmyLevel[size_t(DataManager::armyLevel)]);
}

void GameManager::UpdateCamera()
{
    for (const Ref<Object>* cam : {&startCam, &gameplayCam, &drawCam, &battleCam, &levelWinCam, &levelFailCam}) {
        SetActiveIfSet(*cam, false);  // levelFailCam may be none
    }
    switch (camState) {
    case CameraState::Start: break;  // no step sets it; the cameras stay as authored
    case CameraState::Gameplay: SetActiveIfSet(gameplayCam, true); break;
    case CameraState::Draw: SetActiveIfSet(drawCam, true); break;
    case CameraState::Battle: SetActiveIfSet(battleCam, true); break;
    case CameraState::LevelWin: SetActiveIfSet(levelWinCam, true); break;
    case CameraState::LevelFail: SetActiveIfSet(levelFailCam, true); break;
    }
}

Routine GameManager::ChangeToGameplayCam()
{
    co_await Wait(gamplayCameraSwitchTime);
    // Whatever the state is by now: a drag begun earlier loses its draw camera.
    camState = CameraState::Gameplay;
    UpdateCamera();
}

void GameManager::CheckGameStatus()
{
    if (isGameOver || !enemies.empty()) {
        return;
    }
    isGameOver = true;
    DataManager::level = SaturatingAdd(DataManager::level, 1, DataManager::kMaxLevel);
    SaveLevel();
    DataManager::isLevelRestarting = false;
    levelSuccessVFX->SetActive(true);
    GameFeedback::LevelWon(GetScene());
    StartRoutine(ShowLevelSuccessPanel());
}

Routine GameManager::ShowLevelSuccessPanel()
{
    co_await Wait(kSuccessPanelDelaySeconds);
    camState = CameraState::LevelWin;
    UpdateCamera();
    CheerSurvivors();
    StartRoutine(FellEnemyShooters());
    panelLevelSuccess->SetActive(true);
    if (LevelReporter* analytics = Analytics()) {
        analytics->LevelComplete(DataManager::level, DataManager::attempt);
    }
}

void GameManager::CheerSurvivors()
{
    for (const Ref<Object>& survivor : players) {
        Object* soldier = survivor.Get();
        if (!soldier) {
            continue;
        }
        // The march is over: the soldier's own steps stop where the win found it (they would walk
        // on and stand), and it cheers there.
        for (Behaviour* own : soldier->GetComponents<Behaviour>()) {
            own->enabled = false;
        }
        if (auto* agent = soldier->GetComponent<NavMeshAgent>()) {
            agent->Stop();
        }
        if (auto* animator = soldier->GetComponentInChildren<Animator>()) {
            animator->SetInteger(kAnimationParameter, kUnitCheerValue);
        }
    }
}

Routine GameManager::FellEnemyShooters()
{
    // Copied: a figure destroyed while the others fall must not shorten the list under the loop.
    // They have stopped shooting the moment the level ended.
    const std::vector<Ref<Animator>> shooters = enemyShooterFigures;
    for (const Ref<Animator>& shooter : shooters) {
        if (Animator* animator = shooter.Get()) {
            animator->SetInteger(kAnimationParameter, kShooterFallValue);
        }
        co_await Wait(kShooterFallStaggerSeconds);
    }
}

void GameManager::LevelFailed()
{
    if (isGameOver) {
        return;
    }
    DataManager::isLevelRestarting = true;
    isGameOver = true;
    GameFeedback::LevelLost(GetScene());
    StartRoutine(ShowLevelFailPanel());
}

Routine GameManager::ShowLevelFailPanel()
{
    if (levelFailCam) {
        camState = CameraState::LevelFail;
        UpdateCamera();
    }
    panelLevelFail->SetActive(true);
    if (LevelReporter* analytics = Analytics()) {
        analytics->LevelFail(DataManager::level, DataManager::attempt);
    }
    co_await Wait(kFailPanelHoldSeconds);
}

void GameManager::PlayerReachedTarget()
{
    isGameOver = true;
    DataManager::isLevelRestarting = true;
    panelLevelFail->SetActive(true);
}

void GameManager::RestartGame()
{
    // Coins still lying or flying when the player moves on were earned: they count before the scene
    // goes, or the reload would drop them.
    CreditCoinsInPlay();
    // Unload and load of build index 0 both finish at the end of this frame; DataManager and the
    // objects marked to survive loads carry over.
    GetScene().LoadScene(0);
}

void GameManager::OnApplicationPause(bool paused)
{
    // Hidden or closing, the app may never come back: what the player has earned is stored now.
    if (paused) {
        CreditCoinsInPlay();
    }
}

void GameManager::StartGame()
{
    isGameStarted = true;
    popupGameStart->SetActive(false);
}

// ---- Coins and upgrades -------------------------------------------------------------------------

int32_t GameManager::NextUpgradePrice()
{
    const int32_t index = std::min(DataManager::armyLevel + 1, DataManager::kMaxArmyLevel);
    return DataManager::armyLevelUpgradePrice[size_t(index)];
}

int32_t GameManager::SoldiersAddedByNextUpgrade()
{
    if (DataManager::armyLevel >= DataManager::kMaxArmyLevel) {
        return 0;
    }
    const auto& soldiers = DataManager::soldiersInArmyLevel;
    return soldiers[size_t(DataManager::armyLevel + 1)] - soldiers[size_t(DataManager::armyLevel)];
}

bool GameManager::CanAffordUpgrade()
{
    return DataManager::armyLevel < DataManager::kMaxArmyLevel && DataManager::coinInHand >= NextUpgradePrice();
}

void GameManager::UpdateCoin(glm::vec3 position, int32_t count)
{
    if (count <= 0) {
        return;
    }
    coinsDroppedInLevel = SaturatingAdd(coinsDroppedInLevel, count, std::numeric_limits<int32_t>::max());
    // Each coin's range is centred on the coin before: the drop scatters as a short random walk.
    float x = position.x;
    float z = position.z;
    for (int32_t i = 0; i < count; ++i) {
        Object* coin = GetScene().Instantiate(*coinPrefab, canvas.Get());
        x = Random::Range(x - kCoinScatterWorldUnits, x + kCoinScatterWorldUnits);
        z = Random::Range(z - kCoinScatterWorldUnits, z + kCoinScatterWorldUnits);
        coin->transform.SetPosition({x, position.y, z});
        if (auto* body = coin->GetComponent<RigidBody>()) {
            body->AddForce(kCoinPopForceNewtons);
        }
    }
}

void GameManager::MoveCoinTowardsUI(Object& obj)
{
    Scene& scene = GetScene();
    Object* image = scene.Instantiate(*coinUIPrefab, canvas.Get());
    image->transform.localScale = coinUI->transform.localScale;
    // Where the coin is seen on screen this moment, which during a camera blend is the blended view.
    if (DrawnView::Current(scene)) {
        image->transform.SetPosition(DrawnView::WorldToScreenPoint(scene, obj.transform.GetPosition()));
    }
    const Coin* coin = obj.GetComponent<Coin>();
    const bool credited = coin && coin->isCredited;
    scene.Destroy(&obj);
    const Ref<GameManager> self = this;
    const Ref<Object> objImage = image;
    if (!credited) {
        coinFlights.push_back(objImage);
    }
    // A coin counts when its flight ends, never earlier (until then it cannot be spent), unless the
    // scene was left first and counted it then.
    scene.tweens.Move(*image, coinUI->transform.GetPosition(), kCoinFlightSeconds, Tweens::kDefaultEase, [self, objImage] {
        GameManager* manager = self.Get();
        const bool counts = !manager || manager->TakeCoinFlight(objImage);
        if (counts) {
            DataManager::coinInHand = SaturatingAdd(DataManager::coinInHand, 1, DataManager::kMaxCoinInHand);
        }
        --DataManager::coinsInLevel;
        if (manager) {
            manager->UpdateCoin();
        }
        if (counts) {
            Settings::Instance().SetInt(kCoinInHandKey, DataManager::coinInHand);
        }
        if (Object* o = objImage.Get()) {
            GameFeedback::CoinLanded(o->GetScene(), o->transform.GetPosition());
            o->GetScene().Destroy(o);
        }
    });
}

bool GameManager::TakeCoinFlight(const Ref<Object>& image)
{
    const auto it = std::find(coinFlights.begin(), coinFlights.end(), image);
    if (it == coinFlights.end()) {
        return false;
    }
    coinFlights.erase(it);
    return true;
}

void GameManager::CreditCoinsInPlay()
{
    int32_t count = int32_t(coinFlights.size());
    coinFlights.clear();
    for (const auto& object : GetScene().Objects()) {
        Coin* coin = object->GetComponent<Coin>();
        // A coin handed to its flight this frame is already on its way out and counted as a flight.
        if (coin && !coin->isCredited && !object->IsTemplate() && !object->IsDestroyed()) {
            coin->isCredited = true;
            ++count;
        }
    }
    if (count == 0) {
        return;
    }
    DataManager::coinInHand = SaturatingAdd(DataManager::coinInHand, count, DataManager::kMaxCoinInHand);
    UpdateCoin();
    Settings::Instance().SetInt(kCoinInHandKey, DataManager::coinInHand);
}

void GameManager::UpdateCoin() { txtCoinInHand->text = std::to_string(DataManager::coinInHand); }

void GameManager::UpdateSoldierPurchasePopup()
{
    const int32_t price = NextUpgradePrice();
    const bool atMax = DataManager::armyLevel >= DataManager::kMaxArmyLevel;
    txtArmyUpgradePrice->text = atMax ? kMaxArmyPriceText : std::to_string(price);
    txtArmyLevel->text = "Level " + std::to_string(DataManager::armyLevel + 1);
    if (Text* soldiers = txtArmySoldiers.Get()) {
        const int32_t now = DataManager::soldiersInArmyLevel[size_t(DataManager::armyLevel)];
        soldiers->text = atMax ? std::to_string(now) + " soldiers"
                               : std::to_string(now) + " → " +
                                     std::to_string(now + SoldiersAddedByNextUpgrade()) + " soldiers";
    }
    // Grey is never taken back within a scene, even once later coins cover the price.
    if (atMax || DataManager::coinInHand < price) {
        btnBuy->GetComponent<Image>()->color = kUnaffordableColor;
    }
}

void GameManager::UpgradeArmy()
{
    if (DataManager::armyLevel >= DataManager::kMaxArmyLevel) {
        // The army is at its highest level: nothing is bought, but the offer still shows where it is.
        UpdateCoin();
        UpdateSoldierPurchasePopup();
        return;
    }
    const int32_t price = NextUpgradePrice();
    if (DataManager::coinInHand < price) {
        return;
    }
    DataManager::coinInHand -= price;
    ++DataManager::armyLevel;
    GameFeedback::Play(GetScene(), GameSounds::kUpgrade);
    UpdateCoin();
    SaveData();
    const auto& soldiers = DataManager::soldiersInArmyLevel;
    const int32_t added = soldiers[size_t(DataManager::armyLevel)] - soldiers[size_t(DataManager::armyLevel - 1)];
    // Before the island is found (the first 0.4 s) there is nobody to add to: the level start then
    // spawns the new level's full count.
    if (Object* island = playerIsland.Get()) {
        if (auto* spawner = island->GetComponent<PlayerIsland>()) {
            // Each bought soldier arrives with a burst, so that the purchase is seen where it lands.
            for (Object* soldier : spawner->SpawnSoldiers(added)) {
                if (spawnVFX) {
                    Object* effect = GetScene().Instantiate(*spawnVFX);
                    effect->transform.SetPosition(soldier->transform.GetPosition());
                    effect->SetActive(true);
                    GetScene().Destroy(effect, kSpawnEffectSeconds);
                }
            }
        }
    }
    UpdateSoldierPurchasePopup();
}

// ---- Tutorial, popups and HUD -------------------------------------------------------------------

void GameManager::ShowSaveWarning()
{
    // The one message the game shows of its own: a player whose progress is not being kept must not
    // find out only when it is gone.
    const std::string& notice = Settings::Instance().Notice();
    if (notice.empty()) {
        return;
    }
    // Under the draw-length bar, clear of the islands and of the start popup. Made inactive and shown
    // once placed: an element is laid out the moment it shows.
    Object* label = GetScene().CreateObject(kSaveWarningName, canvas.Get());
    label->SetActive(false);
    UIRect* rect = label->AddComponent<UIRect>();
    rect->anchor = glm::vec3(0.5f, 1.0f, 0.0f);
    rect->pivot = glm::vec3(0.5f, 1.0f, 0.0f);
    rect->offset = glm::vec3(0.0f, -128.0f, 0.0f);
    rect->size = glm::vec3(520.0f, 28.0f, 0.0f);
    Text* text = label->AddComponent<Text>();
    text->text = notice;
    text->fontSize = 18.0f;
    text->color = kSaveWarningColor;
    label->SetActive(true);
}

Routine GameManager::ShowTutorial()
{
    Log::Debug("Level = " + std::to_string(DataManager::level));
    const glm::vec3 restPosition = hand->transform.GetPosition();
    // The flag is looked at only when a cycle begins: a drag in mid-cycle lets that cycle finish.
    while (!isDrawStarted) {
        Log::Debug(std::string("isDrawStarted = ") + (isDrawStarted ? "true" : "false"));
        const Ref<GameManager> self = this;
        // Towards the markers as they stand each frame, so that a resize mid-stroke keeps it on them.
        GetScene().tweens.Move(*hand, hud::PlaceOf(handStartPos), kHandToStartSeconds, Tweens::kDefaultEase, [self] {
            if (GameManager* m = self.Get(); m && m->hand && m->handEndPos) {
                m->GetScene().tweens.Move(*m->hand, hud::PlaceOf(m->handEndPos), kHandStrokeSeconds);
            }
        });
        co_await Wait(kTutorialCycleSeconds);
        // Where the layout rests the hand at the window's present size, which is the saved place
        // unless the window changed size since.
        hand->transform.SetPosition(hud::RestingPlaceOf(hand, restPosition)());
    }
}

Routine GameManager::ShowPopup()
{
    co_await Wait(kPopupDelaySeconds);
    popupPos = popupGameStart->transform.GetPosition();
    // Towards the marker as it stands each frame: a window resized mid-slide still ends it in place.
    GetScene().tweens.Move(*popupGameStart, hud::PlaceOf(popUpPosition), kPopupSlideSeconds, Ease::Linear);
}

void GameManager::ShowFrameRate(bool shown)
{
    if (!txtFPS) {
        return;
    }
    // The label shows only while its routine keeps it true; the text authored in the scene never shows.
    txtFPS->GetObject().SetActive(shown);
    if (shown && !isFrameRateRoutineStarted) {
        isFrameRateRoutineStarted = true;
        StartRoutine(ShowFPS());
    }
}

Routine GameManager::ShowFPS()
{
    for (;;) {
        const float frameSeconds = GetScene().time.unscaledDeltaTime;
        const int framesPerSecond = frameSeconds > 0.0f ? int(1.0f / frameSeconds) : 0;
        txtFPS->text = "FPS : " + std::to_string(framesPerSecond);
        co_await Wait(kFpsRefreshSeconds);
    }
}

}  // namespace bf
