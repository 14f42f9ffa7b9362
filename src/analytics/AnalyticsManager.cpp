/*
 * Starts the attribution, analytics and social services that the scene's flags ask for, and turns
 * level events into calls of the publisher's and GameAnalytics' SDKs. Awake settles which copy is
 * the instance and has to run before Start and OnApplicationPause, which do nothing for another
 * copy. The level reports make no such check. They read DataManager::coinInHand at the moment of
 * the call, so a change of coins counts only if it comes first.
 */
#include "analytics/AnalyticsManager.h"

#include "flow/DataManager.h"
#include "platform/core/Scene.h"
#include "platform/sdk/AttributionSdk.h"
#include "platform/sdk/PublisherSdk.h"
#include "platform/sdk/SocialSdk.h"

namespace bf {
namespace {

std::string LevelPart(int32_t level) { return "Level - " + std::to_string(level); }
std::string CoinsPart(int32_t coins) { return "Coins - " + std::to_string(coins); }

// The score is always given; the collections, mission and reward are left empty.
PublisherLevelEvent LevelEvent(int32_t level, int32_t attempt, int32_t coins)
{
    PublisherLevelEvent event;
    event.level = level;
    event.attempt = attempt;
    event.score = coins;
    return event;
}

}  // namespace

void AnalyticsManager::Awake()
{
    // The instance itself fails both tests, so a repeated Awake would only mark its object again.
    if (!instance.Get()) {
        instance = this;
    } else if (!IsTheInstance()) {
        GetScene().Destroy(&GetObject());
        // Marking a doomed copy would make its whole root outlive the next load.
        return;
    }
    GetScene().DontDestroyOnLoad(&GetObject());
}

void AnalyticsManager::Start()
{
    // A removed copy still reaches its first frame before the end-of-frame destruction; the services
    // belong to the one instance only.
    if (!IsTheInstance()) {
        return;
    }
    if (UseAdjust) {
        InitAdjust(AdjustAndroidAppToken);
    }
    if (UseGameAnalytics) {
        GameAnalyticsSdk::Initialize();
    }
    if (UseFacebook) {
        // The callback may run after this object is gone. It holds a Ref and asks it again then,
        // where a captured raw pointer would dangle.
        const Ref<AnalyticsManager> self = this;
        SocialSdk::Init(GetScene(), [self] {
            if (AnalyticsManager* manager = self.Get()) {
                manager->InitFacebook();
            }
        });
    }
}

void AnalyticsManager::OnApplicationPause(bool paused)
{
    // Only a return from pause counts. One that comes before the social SDK is ready is skipped,
    // since InitFacebook activates the app once initialization calls back.
    if (IsTheInstance() && !paused && SocialSdk::IsInitialized()) {
        SocialSdk::ActivateApp();
    }
}

void AnalyticsManager::LevelStart(int32_t level, int32_t attempt)
{
    // Read once, so both services get the same number: level 3 with 40 coins sends a score of 40
    // to the publisher, and "Level - 3" with "Coins - 40" to GameAnalytics.
    const int32_t coins = DataManager::coinInHand;
    PublisherSdk::LevelStart(LevelEvent(level, attempt, coins));
    GameAnalyticsSdk::NewProgressionEvent(ProgressionStatus::Start, LevelPart(level), CoinsPart(coins));
}

void AnalyticsManager::LevelComplete(int32_t level, int32_t attempt)
{
    const int32_t coins = DataManager::coinInHand;
    PublisherSdk::LevelComplete(LevelEvent(level, attempt, coins));
    GameAnalyticsSdk::NewProgressionEvent(ProgressionStatus::Complete, LevelPart(level), CoinsPart(coins));
}

void AnalyticsManager::LevelFail(int32_t level, int32_t attempt)
{
    const int32_t coins = DataManager::coinInHand;
    PublisherSdk::LevelFail(LevelEvent(level, attempt, coins));
    GameAnalyticsSdk::NewProgressionEvent(ProgressionStatus::Fail, LevelPart(level), CoinsPart(coins));
}

void AnalyticsManager::LevelRetry(int32_t level, int32_t attempt)
{
    // A retry goes to the publisher alone; GameAnalytics gets no event for it.
    PublisherSdk::LevelRestart(LevelEvent(level, attempt, DataManager::coinInHand));
}

void AnalyticsManager::LogProgressionEvent(ProgressionStatus status, int32_t world, int32_t level)
{
    GameAnalyticsSdk::NewProgressionEvent(status, "world" + FillZeros(world, 3), "level" + FillZeros(level, 3));
}

void AnalyticsManager::LogProgressionEvent(ProgressionStatus status, int32_t world, int32_t level, int32_t score)
{
    GameAnalyticsSdk::NewProgressionEvent(status, "world" + FillZeros(world, 3), "level" + FillZeros(level, 3), "",
                                          score);
}

std::string AnalyticsManager::FillZeros(int32_t number, int32_t digits)
{
    // The zeros go in front of the whole text, sign included: -5 becomes 0-5.
    std::string text = std::to_string(number);
    // Pads but never cuts: with 3 digits, 7 becomes 007 and 1234 stays 1234.
    while (int32_t(text.size()) < digits) {
        text.insert(text.begin(), '0');
    }
    return text;
}

void AnalyticsManager::InitAdjust(const std::string& adjustAppToken) { StartAttribution(GetScene(), adjustAppToken); }

void AnalyticsManager::InitGameAnalytics() { GameAnalyticsSdk::Initialize(); }

void AnalyticsManager::InitFacebook()
{
    // The callback of Init does not by itself mean success, so the state is asked before
    // activating.
    if (SocialSdk::IsInitialized()) {
        SocialSdk::ActivateApp();
    }
}

void AnalyticsManager::InitVorlanAnalyticsSDK() { PublisherSdk::GameStart(); }

void AnalyticsManager::StartAttribution(Scene& scene, const std::string& appToken)
{
    AttributionConfig config(appToken, AttributionEnvironment::Production, true);
    config.logLevel = AttributionLogLevel::Info;
    config.sendInBackground = true;
    Object* host = scene.CreateObject("Adjust");
    host->AddComponent<AttributionSdk>();
    AttributionSdk::Start(config);
}

}  // namespace bf
