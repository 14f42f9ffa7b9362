#pragma once

namespace bf {

class Component;
class Scene;

// An engine facility that takes part in the frame (physics, navigation, UI, animation). Each phase
// hook runs at a fixed place in Scene::RunFrame; see there for why each sits where it does.
class SceneSystem {
public:
    virtual ~SceneSystem() = default;

    virtual void EarlyUpdate(Scene& scene) {}
    virtual void FixedUpdate(Scene& scene, float deltaTime) {}
    virtual void LateUpdate(Scene& scene, float deltaTime) {}
    // Last in every frame, paused or not, after the destructions and a scene load.
    virtual void EndFrame(Scene& scene) {}
    // In place of all the other phases while the scene is paused: what must still answer (the UI).
    virtual void PausedUpdate(Scene& scene) {}
    // The scene is about to be rebuilt; objects that survive the load are still there.
    virtual void OnUnload(Scene& scene) {}
    // A component started or stopped taking part in the scene, right after its own OnActivate or
    // OnDeactivate: how a system learns of components that belong to another (navigation of the
    // walkable colliders) without either knowing the other.
    virtual void OnComponentActivated(Scene& scene, Component& component) {}
    virtual void OnComponentDeactivated(Scene& scene, Component& component) {}
};

}  // namespace bf
