#pragma once

namespace bf {

class Scene;

// The engine's component types, by their content names. Safe to call more than once.
void RegisterPlatformComponents();
// Gives a scene its UI, physics, navigation, animation and sound.
void InstallSceneSystems(Scene& scene);

}  // namespace bf
