#pragma once
#include <functional>

#include "platform/core/Behaviour.h"

namespace bf {

class Scene;

// Stand-in of the social-network SDK. Like the real one it finishes initialising on its own object a
// frame later, not inside Init, so a resume that comes first finds it not yet initialised.
class SocialSdk final : public BehaviourOf<SocialSdk> {
public:
    static constexpr const char* kTypeName = "SocialSdk";
    static constexpr const char* kSdkName = "social";

    using InitCallback = std::function<void()>;
    static void Init(Scene& scene, InitCallback onInitComplete);
    static bool IsInitialized() { return initialized; }
    static void ActivateApp();

    static void ResetForNewProcess() { initialized = false; }

    void Start() override;

private:
    InitCallback onInitComplete;
    static inline bool initialized = false;
};

}  // namespace bf
