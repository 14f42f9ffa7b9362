#pragma once
#include <vector>

#include "app/render/ParticleSimulator.h"
#include "app/render/RenderFrame.h"

namespace bf {

class Object;
class Scene;

// Walks the scene and describes what a camera sees this frame: lit meshes, particles of the active
// effects, world-space labels and the overlay HUD. Reads the scene, never changes it.
class SceneRenderer {
public:
    // frameSeconds drives the particles only; it never feeds back into the game.
    // The frame lives until the next call.
    const RenderFrame& Describe(const Scene& scene, float frameSeconds);
    ParticleSimulator& Particles() { return particles; }

private:
    RenderFrame frame;  // kept, so that a steady frame reuses its lists
    ParticleSimulator particles;
    std::vector<ParticleEmitter> emitters;
    std::vector<Object*> uiOrder;  // the overlay's draw order, refilled each frame
};

}  // namespace bf
