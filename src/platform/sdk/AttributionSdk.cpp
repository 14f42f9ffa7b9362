/*
 * Turns the attribution service's start into a record: the enum values become words, the app token
 * becomes a length and a fingerprint, and SdkRecorder takes the result.
 */
#include "platform/sdk/AttributionSdk.h"

#include <cstdint>
#include <cstdio>

#include "platform/core/Fnv1a.h"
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
    // Reached only by a value outside the enumerators, since the switch handles all six.
    return "info";
}

std::string AttributionSdk::Fingerprint(const std::string& secret)
{
    const uint64_t hash = Fnv1a::Of(secret.data(), secret.size(), Fnv1a::kGameStart);
    char text[8];
    // The shift keeps the top 24 bits, at most ffffff, so six digits and the terminator fit in the
    // 8 bytes; a small value is padded, 0x2a giving 00002a.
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
