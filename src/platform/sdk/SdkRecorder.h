#pragma once
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Result.h"

namespace bf {

struct SdkCall {
    std::string sdk;   // "attribution", "game-analytics", "social" or "publisher"
    std::string call;  // the operation, such as "LevelStart"
    nlohmann::json args = nlohmann::json::object();
};

// Where the stand-ins of the outside SDKs put what they are asked to do: in memory for tests, and as
// one JSON line per call in DATA/analytics.jsonl. Secrets never reach it in clear. Each line is
// written whole or not at all: a write that fails or falls short (a full disk) is cut back to where its
// line began, with one warning in the log.
class SdkRecorder {
public:
    static constexpr const char* kFileName = "analytics.jsonl";

    static void Record(const std::string& sdk, const std::string& call, nlohmann::json args = nlohmann::json::object());
    static const std::vector<SdkCall>& Calls();
    static void Clear();
    // "" writes no file. The file is made if it is missing and mended if it ends in a torn line; a
    // file that cannot be written fails here, and no file is written then.
    static Result<void> SetDataDir(const std::string& dataDir);
    static std::string Line(const SdkCall& call);
};

}  // namespace bf
