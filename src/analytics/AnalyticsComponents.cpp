#include "analytics/AdjustManager.h"
#include "analytics/AnalyticsManager.h"
#include "flow/GameComponents.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/ContentCheck.h"
#include "platform/content/SceneContent.h"
#include "platform/core/Scene.h"
#include "platform/sdk/AttributionSdk.h"
#include "platform/sdk/GameAnalyticsSdk.h"
#include "platform/sdk/SocialSdk.h"

namespace bf {
namespace {

// The starters keep their object for the whole run (it survives scene loads with its root), and a
// second copy of AnalyticsManager removes its own object: on a template or under another object they
// would take clones, levels or the HUD along.
template <class Starter>
void CheckStarterPlacement(const ContentCheck& check)
{
    for (const auto& o : check.scene.Objects()) {
        const std::string at = check.PathOf(o.get());
        if (at.empty()) {
            continue;  // not of this file: the instance kept from the scene before a reload
        }
        const Starter* s = o->template GetComponent<Starter>();
        if (!s) {
            continue;
        }
        bool shared = false;
        for (const auto& c : o->Components()) {
            shared = shared || (dynamic_cast<const Behaviour*>(c.get()) && !dynamic_cast<const AnalyticsManager*>(c.get()) &&
                                !dynamic_cast<const AdjustManager*>(c.get()));
        }
        if (shared || o->IsTemplate() || o->transform.GetParent() || at.rfind("/objects/", 0) != 0) {
            check.Error(check.PathOf(*s), std::string(Starter::kTypeName) +
                                              ": belongs on an object of its own at the top of /objects");
        }
    }
}

}  // namespace

void RegisterAnalyticsComponents()
{
    ComponentRegistry::Register<AnalyticsManager>();
    ComponentRegistry::Register<AdjustManager>();
    static const bool checksAdded = [] {
        SceneContent::AddCheck(CheckStarterPlacement<AnalyticsManager>);
        SceneContent::AddCheck(CheckStarterPlacement<AdjustManager>);
        return true;
    }();
    (void)checksAdded;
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
