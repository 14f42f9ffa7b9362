/*
 * Gathers the per-folder registration functions and the static resets behind two plain calls.
 */
#include "flow/GameComponents.h"

#include "art/GameArt.h"
#include "flow/DataManager.h"

namespace bf {

void RegisterGameComponents()
{
    RegisterGameArt();
    RegisterFlowComponents();
    RegisterBridgeComponents();
    RegisterUnitComponents();
    RegisterTowerComponents();
    RegisterAnalyticsComponents();
}

// New static game state stays set between simulated launches unless its reset is reached from
// here.
void ResetGameStatics()
{
    DataManager::ResetForNewProcess();
    ResetAnalyticsStatics();
}

}  // namespace bf
