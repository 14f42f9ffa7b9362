#pragma once
#include <optional>
#include <string>

namespace bf {

enum class ProgressionStatus { Start, Complete, Fail };

// Stand-in of the game-analytics SDK: records its initialisation and every progression event.
class GameAnalyticsSdk {
public:
    static constexpr const char* kSdkName = "game-analytics";

    static void Initialize();
    static bool IsInitialized() { return initialized; }
    // Up to three parts; empty trailing parts are left out of the record.
    static void NewProgressionEvent(ProgressionStatus status, const std::string& part1, const std::string& part2 = "",
                                    const std::string& part3 = "", std::optional<int32_t> score = std::nullopt);

    static void ResetForNewProcess() { initialized = false; }

private:
    static inline bool initialized = false;
};

const char* ToString(ProgressionStatus status);

}  // namespace bf
