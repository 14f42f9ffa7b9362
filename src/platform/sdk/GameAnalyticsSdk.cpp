/*
 * Turns the initialisation and progression events into records for SdkRecorder.
 */
#include "platform/sdk/GameAnalyticsSdk.h"

#include "platform/sdk/SdkRecorder.h"

namespace bf {

const char* ToString(ProgressionStatus status)
{
    switch (status) {
    case ProgressionStatus::Start: return "start";
    case ProgressionStatus::Complete: return "complete";
    case ProgressionStatus::Fail: return "fail";
    }
    return "start";
}

void GameAnalyticsSdk::Initialize()
{
    initialized = true;
    SdkRecorder::Record(kSdkName, "Initialize");
}

void GameAnalyticsSdk::NewProgressionEvent(ProgressionStatus status, const std::string& part1, const std::string& part2,
                                           const std::string& part3, std::optional<int32_t> score)
{
    nlohmann::json parts = nlohmann::json::array({part1});
    // An empty middle part stays when a third follows, so each part keeps its position: "a", "",
    // "c" gives three entries, while "a", "", "" gives just "a".
    if (!part2.empty() || !part3.empty()) {
        parts.push_back(part2);
    }
    if (!part3.empty()) {
        parts.push_back(part3);
    }
    nlohmann::json args{{"status", ToString(status)}, {"parts", parts}};
    // Tests for presence, not for zero, so a score of 0 is recorded.
    if (score) {
        args["score"] = *score;
    }
    SdkRecorder::Record(kSdkName, "ProgressionEvent", std::move(args));
}

}  // namespace bf
