#pragma once
#include <string>

#include "platform/core/Component.h"

namespace bf {

enum class AttributionEnvironment { Sandbox, Production };
enum class AttributionLogLevel { Verbose, Debug, Info, Warn, Error, Suppress };

// What the install-attribution service is started with. The app token is a secret of the build: it is
// handed over here and never leaves the stand-in in clear.
struct AttributionConfig {
    AttributionConfig(std::string appToken, AttributionEnvironment environment, bool allowSuppressLogLevel)
        : appToken(std::move(appToken)), environment(environment), allowSuppressLogLevel(allowSuppressLogLevel)
    {
    }

    std::string appToken;
    AttributionEnvironment environment;
    bool allowSuppressLogLevel;
    AttributionLogLevel logLevel = AttributionLogLevel::Info;
    bool sendInBackground = false;
};

// Stand-in of the install-attribution SDK: its behaviour sits on an object the game creates, and a start
// is recorded with the configuration. The token is recorded only by its length and a short fingerprint
// that cannot be turned back into it.
class AttributionSdk final : public ComponentOf<AttributionSdk> {
public:
    static constexpr const char* kTypeName = "AttributionSdk";
    static constexpr const char* kSdkName = "attribution";

    static void Start(const AttributionConfig& config);
    static bool IsStarted() { return started; }

    // 24 bits of a 64-bit FNV-1a hash, as 6 hex digits: enough to tell two tokens apart in a record,
    // far too few to recover a token from.
    static std::string Fingerprint(const std::string& secret);

    static void ResetForNewProcess() { started = false; }

private:
    static inline bool started = false;
};

const char* ToString(AttributionEnvironment environment);
const char* ToString(AttributionLogLevel level);

}  // namespace bf
