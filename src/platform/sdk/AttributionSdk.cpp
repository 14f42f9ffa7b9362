#include "platform/sdk/AttributionSdk.h"

#include <cstdint>
#include <cstdio>

#include "platform/sdk/SdkRecorder.h"

namespace bf {

const char* ToString(AttributionEnvironment environment)
{
    return environment == AttributionEnvironment::Production ? "production" : "sandbox";
}

const char* ToString(AttributionLogLevel level)
{
    switch (level) {
    case AttributionLogLevel::Verbose: return "verbose";
    case AttributionLogLevel::Debug: return "debug";
    case AttributionLogLevel::Info: return "info";
    case AttributionLogLevel::Warn: return "warn";
    case AttributionLogLevel::Error: return "error";
    case AttributionLogLevel::Suppress: return "suppress";
    }
    return "info";
}

std::string AttributionSdk::Fingerprint(const std::string& secret)
{
    uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : secret) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char text[8];
    std::snprintf(text, sizeof text, "%06x", unsigned(hash >> 40));
    return text;
}

void AttributionSdk::Start(const AttributionConfig& config)
{
    started = true;
    SdkRecorder::Record(kSdkName, "Start",
                        {{"environment", ToString(config.environment)},
                         {"logLevel", ToString(config.logLevel)},
                         {"allowSuppressLogLevel", config.allowSuppressLogLevel},
                         {"sendInBackground", config.sendInBackground},
                         {"appTokenLength", config.appToken.size()},
                         {"appTokenFingerprint", Fingerprint(config.appToken)}});
}

}  // namespace bf
