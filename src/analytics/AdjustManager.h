#pragma once
#include <string>

#include "platform/core/Behaviour.h"

namespace bf {

// A second starter of the install-attribution service, with the app token built into the game instead
// of the scene's. Independent of AnalyticsManager: a scene carrying both starts the service twice.
class AdjustManager final : public BehaviourOf<AdjustManager> {
public:
    static constexpr const char* kTypeName = "AdjustManager";

    static inline Ref<AdjustManager> Instance;  // the first one that woke

    void Awake() override;
    void Start() override;

    // The built-in token, or the run's override from the environment when that is well formed.
    static std::string AppToken();
    static bool IsWellFormedToken(const std::string& token);
};

}  // namespace bf
