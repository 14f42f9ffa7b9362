#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace bf {

// One level event as the publisher's SDK takes it; what is left empty is left out of the record.
struct PublisherLevelEvent {
    int32_t level = 0;
    int32_t attempt = 0;
    std::optional<int32_t> score;
    std::string reward;
    std::string levelCollection1;
    std::string levelCollection2;
    std::string missionType;
    std::string missionName;
};

// Stand-in of the publisher's analytics SDK: records the game start and each level event.
class PublisherSdk {
public:
    static constexpr const char* kSdkName = "publisher";

    static void GameStart();
    static void LevelStart(const PublisherLevelEvent& event);
    static void LevelComplete(const PublisherLevelEvent& event);
    static void LevelFail(const PublisherLevelEvent& event);
    static void LevelRestart(const PublisherLevelEvent& event);
};

}  // namespace bf
