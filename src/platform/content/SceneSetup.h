#pragma once

namespace bf {

class Scene;

// The engine's component types, by their content names. Safe to call more than once.
void RegisterPlatformComponents();
// Gives a scene its physics, navigation, UI and animation.
void InstallSceneSystems(Scene& scene);

}  // namespace bf
