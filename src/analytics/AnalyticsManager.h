#pragma once
#include <cstdint>
#include <string>

#include "flow/LevelReporter.h"
#include "platform/core/Behaviour.h"
#include "platform/sdk/GameAnalyticsSdk.h"

namespace bf {

// Starts the outside analytics services once per run and reports the progress of levels to them. One
// instance lives for the whole run; a copy that a reloaded scene brings along removes itself.
class AnalyticsManager final : public BehaviourOf<AnalyticsManager>, public LevelReporter {
public:
    static constexpr const char* kTypeName = "AnalyticsManager";

    static inline Ref<AnalyticsManager> instance;  // none until the first one wakes

    std::string AdjustAndroidAppToken;  // secret of the build: never logged or recorded in clear
    bool UseAdjust = true;
    bool UseGameAnalytics = true;
    bool UseFacebook = true;

    void Fields(FieldVisitor& v) override
    {
        v.Secret("AdjustAndroidAppToken", AdjustAndroidAppToken);
        v("UseAdjust", UseAdjust);
        v("UseGameAnalytics", UseGameAnalytics);
        v("UseFacebook", UseFacebook);
    }

    void Awake() override;
    void Start() override;
    void OnApplicationPause(bool paused) override;

    void LevelStart(int32_t level, int32_t attempt) override;
    void LevelComplete(int32_t level, int32_t attempt) override;
    void LevelFail(int32_t level, int32_t attempt) override;
    void LevelRetry(int32_t level, int32_t attempt) override;

    void LogProgressionEvent(ProgressionStatus status, int32_t world, int32_t level);
    void LogProgressionEvent(ProgressionStatus status, int32_t world, int32_t level, int32_t score);
    static std::string FillZeros(int32_t number, int32_t digits);

    void InitAdjust(const std::string& adjustAppToken);
    void InitGameAnalytics();
    void InitFacebook();
    void InitVorlanAnalyticsSDK();

    // The attribution start that both this and AdjustManager perform: configuration, an "Adjust"
    // object carrying the SDK's behaviour, then the start itself.
    static void StartAttribution(Scene& scene, const std::string& appToken);

private:
    bool IsTheInstance() const { return instance.Get() == this; }
};

}  // namespace bf
