#include "flow/GameComponents.h"

#include "flow/DataManager.h"

namespace bf {

void RegisterGameComponents()
{
    RegisterFlowComponents();
    RegisterBridgeComponents();
    RegisterUnitComponents();
    RegisterTowerComponents();
    RegisterAnalyticsComponents();
}

void ResetGameStatics()
{
    DataManager::ResetForNewProcess();
    ResetAnalyticsStatics();
}

}  // namespace bf
