#pragma once
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace bf {

struct SdkCall {
    std::string sdk;   // "attribution", "game-analytics", "social" or "publisher"
    std::string call;  // the operation, such as "LevelStart"
    nlohmann::json args = nlohmann::json::object();
};

// Where the stand-ins of the outside SDKs put what they are asked to do: in memory for tests, and as
// one JSON line per call in DATA/analytics.jsonl. Secrets never reach it in clear.
class SdkRecorder {
public:
    static constexpr const char* kFileName = "analytics.jsonl";

    static void Record(const std::string& sdk, const std::string& call, nlohmann::json args = nlohmann::json::object());
    static const std::vector<SdkCall>& Calls();
    static void Clear();
    // "" writes no file.
    static void SetDataDir(const std::string& dataDir);
    static std::string Line(const SdkCall& call);
};

}  // namespace bf
