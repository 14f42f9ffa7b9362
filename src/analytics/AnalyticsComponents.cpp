#include "analytics/AdjustManager.h"
#include "analytics/AnalyticsManager.h"
#include "flow/GameComponents.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/sdk/AttributionSdk.h"
#include "platform/sdk/GameAnalyticsSdk.h"
#include "platform/sdk/SocialSdk.h"

namespace bf {

void RegisterAnalyticsComponents()
{
    ComponentRegistry::Register<AnalyticsManager>();
    ComponentRegistry::Register<AdjustManager>();
    LevelReporter::SetFinder([]() -> LevelReporter* { return AnalyticsManager::instance.Get(); });
}

void ResetAnalyticsStatics()
{
    AnalyticsManager::instance = nullptr;
    AdjustManager::Instance = nullptr;
    AttributionSdk::ResetForNewProcess();
    GameAnalyticsSdk::ResetForNewProcess();
    SocialSdk::ResetForNewProcess();
}

}  // namespace bf
