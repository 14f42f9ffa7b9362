/*
 * Records the game start and the level events. The level events share one path: each passes its
 * own call name to RecordLevelEvent, which builds the arguments and hands them to SdkRecorder.
 */
#include "platform/sdk/PublisherSdk.h"

#include "platform/sdk/SdkRecorder.h"

namespace bf {
namespace {

void RecordLevelEvent(const char* call, const PublisherLevelEvent& e)
{
    // Level and attempt are written even when 0; a score of 0 is too, once it is set, because the
    // test below is for presence.
    nlohmann::json args{{"level", e.level}, {"attempt", e.attempt}};
    if (e.score) {
        args["score"] = *e.score;
    }
    // The pairs point into the event instead of copying its strings, which holds because the event
    // outlives this call.
    const std::pair<const char*, const std::string*> optional[] = {{"reward", &e.reward},
                                                                   {"levelCollection1", &e.levelCollection1},
                                                                   {"levelCollection2", &e.levelCollection2},
                                                                   {"missionType", &e.missionType},
                                                                   {"missionName", &e.missionName}};
    for (const auto& [name, value] : optional) {
        if (!value->empty()) {
            args[name] = *value;
        }
    }
    SdkRecorder::Record(PublisherSdk::kSdkName, call, std::move(args));
}

}  // namespace

void PublisherSdk::GameStart() { SdkRecorder::Record(kSdkName, "GameStart"); }
void PublisherSdk::LevelStart(const PublisherLevelEvent& event) { RecordLevelEvent("LevelStart", event); }
void PublisherSdk::LevelComplete(const PublisherLevelEvent& event) { RecordLevelEvent("LevelComplete", event); }
void PublisherSdk::LevelFail(const PublisherLevelEvent& event) { RecordLevelEvent("LevelFail", event); }
void PublisherSdk::LevelRestart(const PublisherLevelEvent& event) { RecordLevelEvent("LevelRestart", event); }

}  // namespace bf
