#include "analytics/AdjustManager.h"

#include <cstdlib>

#include "analytics/AdjustAppToken.h"
#include "analytics/AnalyticsManager.h"
#include "platform/core/Scene.h"
#include "platform/log/Log.h"

namespace bf {

void AdjustManager::Awake()
{
    if (!Instance.Get()) {
        Instance = this;
        GetScene().DontDestroyOnLoad(&GetObject());
    }
    // A later copy stays, but only for its own scene: were it kept across loads too, every restart
    // would leave one more behind.
}

void AdjustManager::Start() { AnalyticsManager::StartAttribution(GetScene(), AppToken()); }

bool AdjustManager::IsWellFormedToken(const std::string& token)
{
    if (token.size() != 12) {
        return false;
    }
    for (char c : token) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) {
            return false;
        }
    }
    return true;
}

std::string AdjustManager::AppToken()
{
    if (const char* fromEnvironment = std::getenv(kAdjustAppTokenSetting)) {
        if (IsWellFormedToken(fromEnvironment)) {
            return fromEnvironment;
        }
        // Say that it was refused, never what it was.
        Log::Warning(std::string(kAdjustAppTokenSetting) +
                     " is not 12 lower-case letters and digits; using the built-in app token");
    }
    return kBuiltInAdjustAppToken;
}

}  // namespace bf
