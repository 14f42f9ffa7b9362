/*
 * Forwards static calls to single steps of a GameManager, so a test can run one without the flow
 * around it. The probe holds no state: whatever a step reads or changes is in the manager passed
 * in, which the test has to prepare first.
 */
#pragma once
#include "flow/GameManager.h"

namespace bf {

// The controller's private steps, for tests that check one step on its own.
struct GameManagerProbe {
    static void LoadData(GameManager& m) { m.LoadData(); }
    static void SaveData(GameManager& m) { m.SaveData(); }
    static void SaveLevel(GameManager& m) { m.SaveLevel(); }
    static void LoadLevel(GameManager& m) { m.LoadLevel(); }
    // The index is passed on unchecked.
    static void ShowLevel(GameManager& m, int32_t index) { m.ShowLevel(index); }
    static void LoadSoldiers(GameManager& m) { m.LoadSoldiers(); }
    static void UpdateCamera(GameManager& m) { m.UpdateCamera(); }
    static void UpdateSoldierPurchasePopup(GameManager& m) { m.UpdateSoldierPurchasePopup(); }
    static void SortEnemiesBasedOnDistance(GameManager& m) { m.SortEnemiesBasedOnDistance(); }
    static void SortPlayersBasedOnDistance(GameManager& m) { m.SortPlayersBasedOnDistance(); }
    // ShowFPS returns a routine, which has to be handed to StartRoutine of the same manager; the
    // next two follow the same pattern.
    static void StartShowFPS(GameManager& m) { m.StartRoutine(m.ShowFPS()); }
    static void StartMoveEnemies(GameManager& m) { m.StartRoutine(m.MoveEnemies()); }
    static void StartMovePlayers(GameManager& m) { m.StartRoutine(m.MovePlayers()); }
    static void LayWalkway(GameManager& m, const std::string& targetTag) { m.LayWalkway(targetTag); }
};

}  // namespace bf
