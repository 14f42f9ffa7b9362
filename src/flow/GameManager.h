#pragma once
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "flow/CameraState.h"
#include "flow/DrawingFailure.h"
#include "platform/anim/Animator.h"
#include "platform/core/Behaviour.h"
#include "platform/render/Material.h"
#include "platform/ui/Text.h"
#include "flow/TowerShots.h"

namespace bf {

// The level controller: one per scene, on the object tagged "GameManager". It owns the per-scene
// state of the level flow, the bridge drawing and the march; its operations live in the folder of
// the subsystem they serve (flow/, bridge/, units/).
class GameManager final : public BehaviourOf<GameManager> {
public:
    static constexpr const char* kTypeName = "GameManager";
    static constexpr const char* kTag = "GameManager";

    Ref<Object> startCam;
    Ref<Object> gameplayCam;
    Ref<Object> drawCam;
    Ref<Object> battleCam;
    Ref<Object> levelWinCam;
    Ref<Object> levelFailCam;  // may be none
    Ref<Object> ragdoll;        // template
    Ref<Object> soldierPrefab;  // template
    Ref<Object> meshPrefab;     // template
    Ref<Object> pointPrefab;    // template
    Ref<Text> txtFPS;
    Ref<Text> txtLevel;
    std::shared_ptr<Material> sideWallMaterial;
    std::shared_ptr<Material> frontFaceMaterial;
    Ref<Object> frontFaceMesh;
    Ref<Object> backFaceMesh;
    std::vector<Ref<Object>> enemies;
    std::vector<Ref<Object>> players;
    Ref<Object> testEnemy;
    Ref<Object> bridgeContainer;
    uint32_t layerMask = 0;
    uint32_t palyerEnemyLandMask = 0;
    Ref<Object> panelLevelSuccess;
    Ref<Object> panelLevelFail;
    int32_t drawLength = 0;
    bool isGameOver = false;
    std::vector<Ref<Object>> levels;
    Ref<Object> currentLevel;
    bool isLoadLevel = true;
    std::string levelToLoad;
    Ref<Object> drawParticle;
    Ref<Object> surface;
    CameraState camState = CameraState::Start;
    Ref<Object> hand;
    Ref<Object> handStartPos;
    Ref<Object> handEndPos;
    Ref<Object> panelTutorial;
    Ref<Object> levelSuccessVFX;
    float gamplayCameraSwitchTime = 2.0f;
    Ref<Object> coinPrefab;    // template
    Ref<Object> coinUIPrefab;  // template
    Ref<Object> coinUI;
    Ref<Object> canvas;
    std::deque<Ref<Object>> coins;
    bool isLooping = false;
    Ref<Object> popUpPosition;
    glm::vec3 popupPos{0.0f};
    std::vector<glm::vec3> points;
    std::vector<Ref<Object>> pointPrefabs;
    std::vector<Ref<Object>> topBottomMeshList;
    std::vector<Ref<Object>> leftRighMeshList;
    bool isMouseDown = false;
    float timer = 0.0f;
    float delayTime = 0.2f;
    bool isDraw = true;
    Ref<Object> point;
    glm::vec3 mousePos{0.0f};
    bool isEnemyStartedMoving = false;
    Ref<Object> drawLengthBar;
    bool MaxLengthReached = false;
    std::vector<Ref<Object>> enemyArray;
    std::vector<Ref<Object>> playerArray;
    float islandRadius = 6.0f;
    std::string startedLand = "Enemy";
    std::vector<Ref<Object>> playerMovementPoints;
    Ref<Object> enemyIsland;
    Ref<Object> playerIsland;
    float distanceBetweenDrawPoints = 20.0f;
    bool isGameStarted = false;
    bool isDrawStarted = false;
    Ref<Object> spawnVFX;  // template, may be none: the burst where a bought soldier appears
    Ref<Text> txtCoinInHand;
    Ref<Object> popupGameStart;
    Ref<Text> txtArmyUpgradePrice;
    Ref<Text> txtArmyLevel;
    Ref<Object> btnBuy;
    Ref<Object> progressBarContainer;
    // Beyond the level controller's own table: the upgrade offer's army in soldiers ("5 → 7
    // soldiers"); may be none.
    Ref<Text> txtArmySoldiers;

    void Fields(FieldVisitor& v) override
    {
        v("startCam", startCam);
        v("gameplayCam", gameplayCam);
        v("drawCam", drawCam);
        v("battleCam", battleCam);
        v("levelWinCam", levelWinCam);
        v("levelFailCam", levelFailCam);
        v.Template("ragdoll", ragdoll);
        v.Template("soldierPrefab", soldierPrefab);
        v.Template("meshPrefab", meshPrefab);
        v.Template("pointPrefab", pointPrefab);
        v("txtFPS", txtFPS);
        v("txtLevel", txtLevel);
        v("sideWallMaterial", sideWallMaterial);
        v("frontFaceMaterial", frontFaceMaterial);
        v("testEnemy", testEnemy);
        v.LayerMask("layerMask", layerMask);
        v.LayerMask("palyerEnemyLandMask", palyerEnemyLandMask);
        v("panelLevelSuccess", panelLevelSuccess);
        v("panelLevelFail", panelLevelFail);
        v("levels", levels);
        v("isLoadLevel", isLoadLevel);
        v("levelToLoad", levelToLoad);
        v("drawParticle", drawParticle);
        v("surface", surface);
        v("hand", hand);
        v("handStartPos", handStartPos);
        v("handEndPos", handEndPos);
        v("panelTutorial", panelTutorial);
        v("levelSuccessVFX", levelSuccessVFX);
        v("gamplayCameraSwitchTime", gamplayCameraSwitchTime);
        v.Template("coinPrefab", coinPrefab);
        v.Template("coinUIPrefab", coinUIPrefab);
        v("coinUI", coinUI);
        v("canvas", canvas);
        v("popUpPosition", popUpPosition);
        v("delayTime", delayTime);
        v("drawLengthBar", drawLengthBar);
        v("islandRadius", islandRadius);
        v("distanceBetweenDrawPoints", distanceBetweenDrawPoints);
        v.Template("spawnVFX", spawnVFX);
        v("txtCoinInHand", txtCoinInHand);
        v("popupGameStart", popupGameStart);
        v("txtArmyUpgradePrice", txtArmyUpgradePrice);
        v("txtArmyLevel", txtArmyLevel);
        v("btnBuy", btnBuy);
        v("progressBarContainer", progressBarContainer);
        v("txtArmySoldiers", txtArmySoldiers);
    }

    // Level flow (flow/GameManagerFlow.cpp).
    void Start() override;  // the scene-start step
    void CheckGameStatus();
    void LevelFailed();
    void PlayerReachedTarget();
    void RestartGame();
    void StartGame();
    // The index of the level that Start will show in a scene with these authored values and
    // `levelCount` levels, read from the stored progress and DataManager as they stand; none when
    // Start draws it at random (past the last level). It lets a scene be built with that level alone.
    static std::optional<int32_t> PlannedLevel(bool isLoadLevel, const std::string& levelToLoad, int32_t levelCount);

    // Coins and upgrades (flow/GameManagerFlow.cpp).
    void UpdateCoin(glm::vec3 position, int32_t count);
    void MoveCoinTowardsUI(Object& obj);
    void UpdateCoin();
    void UpgradeArmy();
    // The price of the next upgrade (the last one once the army is at its highest level), and the
    // soldiers it adds (0 at the highest level).
    static int32_t NextUpgradePrice();
    static int32_t SoldiersAddedByNextUpgrade();
    // The coins that landed cover the next upgrade, and the army can still grow.
    static bool CanAffordUpgrade();
    // Every coin the enemies of this scene dropped, landed or not: what the level earned.
    int32_t CoinsEarnedInLevel() const { return coinsDroppedInLevel; }
    // Every coin of the scene, lying or in flight, that is not counted yet is counted and stored now:
    // the scene is about to be left (a restart, the app hidden or closing). Each counts once; its
    // flight still ends on the counter, without counting again.
    void CreditCoinsInPlay();
    void OnApplicationPause(bool paused) override;

    // The frame-rate read-out, shown while the player's setting is on (flow/GameManagerFlow.cpp).
    void ShowFrameRate(bool shown);

    // Bridge drawing (bridge/GameManagerBridge.cpp).
    void Update() override;  // the per-frame handler
    void DestroyBridge();
    bool CheckBridgeEndReachedTargetIsland(const std::string& land);
    void AdjustBridgePoints();
    int32_t GetDrawnLength() const;
    void UpdateDrawLengthBar();
    void RotateAllPoints();
    // Where a drawing's sounds belong: each laid point, and a drawing thrown away (bridge/).
    void OnDrawPointLaid();
    void OnDrawingWashedAway(DrawingFailure reason);

    // The march (units/GameManagerMarch.cpp).
    void StopAllPlayers();
    void StartWalkAllPlayers();

    // Run-time tally of the towers' shots in this scene (towers/), not authored.
    TowerShots towerShots;
    // Run-time: the figures of the enemy side's towers, wherever they stand (on the island or an
    // islet), as their shooters started; they fall at a win.
    std::vector<Ref<Animator>> enemyShooterFigures;

private:
    friend struct GameManagerProbe;  // tests reach the private steps through this

    // Stored progress (flow/GameManagerFlow.cpp).
    void LoadData();
    void SaveData();
    void SaveLevel();

    // Level flow (flow/GameManagerFlow.cpp).
    void LoadLevel();
    void ShowLevel(int32_t index);
    Routine FindIslands();
    void LoadSoldiers();
    void UpdateCamera();
    Routine ChangeToGameplayCam();
    Routine ShowLevelSuccessPanel();
    Routine ShowLevelFailPanel();

    // Coins and upgrades (flow/GameManagerFlow.cpp).
    bool TakeCoinFlight(const Ref<Object>& image);

    // Tutorial, popups and HUD (flow/GameManagerFlow.cpp).
    void ShowSaveWarning();
    Routine ShowTutorial();
    Routine ShowPopup();
    Routine ShowFPS();
    void UpdateSoldierPurchasePopup();

    // Bridge drawing (bridge/GameManagerBridge.cpp).
    bool IsGroundUnderPointer(glm::vec2 screen) const;
    bool IsGroundBelow(glm::vec3 world) const;
    bool FingerCrossedWater(glm::vec2 from, glm::vec2 to, glm::vec2* wet) const;
    bool PlankCrossesWater(glm::vec3 from, glm::vec3 to, glm::vec3* wet) const;
    void DiscardDrawing(DrawingFailure reason, const std::string& where = "");
    void LayWalkway(const std::string& targetTag);
    // Run-time state of the hardened flow, not authored.
    bool isLevelFromProgress = true;      // the level shown came from the stored progress
    std::vector<Ref<Object>> coinFlights;  // flying coin images whose coin is not yet counted
    int32_t coinsDroppedInLevel = 0;

    // The end of a level as the player sees it (flow/GameManagerFlow.cpp).
    void CheerSurvivors();
    Routine FellEnemyShooters();

    // The march (units/GameManagerMarch.cpp).
    Routine MoveEnemies();
    Routine MovePlayers();
    Routine MarchFootsteps();
    void SortEnemiesBasedOnDistance();
    void SortPlayersBasedOnDistance();

    bool isFrameRateRoutineStarted = false;
    // The drawing's own run-time state, beyond the Part's fields (bridge/).
    glm::vec2 drawPointer{0.0f};      // the pointer's screen position in the drawing's previous frame
    glm::vec3 drawPressPoint{0.0f};   // where the press met its island: the first plank starts there
};

}  // namespace bf
