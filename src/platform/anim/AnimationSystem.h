#pragma once
#include "platform/core/SceneSystem.h"

namespace bf {

// Poses every active animator's rig from its "value" parameter, cross-fading between clips. It only
// turns rig parts; nothing of the game's logic reads a pose.
class AnimationSystem final : public SceneSystem {
public:
    void LateUpdate(Scene& scene, float deltaTime) override;
};

}  // namespace bf
