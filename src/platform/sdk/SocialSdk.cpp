/*
 * Init records the request and leaves a component on its own object; that component's Start
 * completes the initialisation and calls back.
 */
#include "platform/sdk/SocialSdk.h"

#include "platform/core/Scene.h"
#include "platform/sdk/SdkRecorder.h"

namespace bf {

void SocialSdk::Init(Scene& scene, InitCallback onInitComplete)
{
    SdkRecorder::Record(kSdkName, "Init");
    Object* host = scene.CreateObject("SocialSdk");
    scene.DontDestroyOnLoad(host);
    // The callback is set after AddComponent returns, so Start must run later than that.
    host->AddComponent<SocialSdk>()->onInitComplete = std::move(onInitComplete);
}

void SocialSdk::ActivateApp() { SdkRecorder::Record(kSdkName, "ActivateApp"); }

void SocialSdk::Start()
{
    // Set before the callback, which can then rely on IsInitialized.
    initialized = true;
    SdkRecorder::Record(kSdkName, "InitComplete");
    if (auto callback = std::move(onInitComplete)) {
        callback();
    }
}

}  // namespace bf
