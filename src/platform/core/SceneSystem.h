#pragma once

namespace bf {

class Scene;

// An engine facility that takes part in the frame (physics, navigation, UI, animation). Each phase
// hook runs at a fixed place in Scene::RunFrame; see there for why each sits where it does.
class SceneSystem {
public:
    virtual ~SceneSystem() = default;

    virtual void EarlyUpdate(Scene& scene) {}
    virtual void FixedUpdate(Scene& scene, float deltaTime) {}
    virtual void LateUpdate(Scene& scene, float deltaTime) {}
    // The scene is about to be rebuilt; objects that survive the load are still there.
    virtual void OnUnload(Scene& scene) {}
};

}  // namespace bf
