#pragma once
#include <cstdint>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "app/render/RenderFrame.h"

namespace bf {

// One effect in the scene, described afresh every frame by whoever walks the scene.
struct ParticleEmitter {
    uint64_t id = 0;             // stable for the effect's life, e.g. its scene object's handle
    glm::vec3 position{0.0f};
    std::string preset;          // one of ParticleSimulator::PresetNames()
    float scale = 1.0f;          // size of the effect; for "fireRange" the ring's radius in world units
    bool active = true;
};

// Cosmetic particles, simulated in world space on the app side only. It draws from its own random
// generator so that effects never shift the game's random sequence: the same seed and input give the
// same game whether or not anything is drawn.
//
// Presets that burst ("blood", "explosion", "win", "splash", "impact") emit once when their emitter is first seen active,
// and again each time it turns active after being inactive. The others ("drip", "fireRange",
// "drawSpark", "fireTrail", "arrowTrail", "coinSparkle") emit continuously while active, spread along the path the
// emitter moved since the previous frame. An emitter missing from a frame's list stops emitting; its
// particles live out their lives and then its state is dropped.
class ParticleSimulator {
public:
    explicit ParticleSimulator(uint32_t seed = 0x5EED5u);

    // dt is clamped to 0.1 s, like the game's own stalled frames; dt <= 0 only takes note of the emitters.
    void Update(const std::vector<ParticleEmitter>& emitters, float dt);
    void AppendItems(std::vector<ParticleItem>* out) const;
    void Clear();

    size_t ParticleCount() const;
    size_t EmitterCount() const { return emitters.size(); }

    static const std::vector<std::string>& PresetNames();
    static bool IsKnownPreset(const std::string& name);

    static constexpr size_t kMaxParticles = 6000;

private:
    struct Particle {
        glm::vec3 position{0.0f};
        glm::vec3 velocity{0.0f};
        float age = 0.0f;
        float life = 1.0f;
        float sizeStart = 0.1f;
        float sizeEnd = 0.0f;
        glm::vec4 colorStart{1.0f};
        glm::vec4 colorEnd{1.0f};
        float gravity = 0.0f;  // world units per second squared, downwards
        float drag = 0.0f;     // fraction of speed lost per second
        bool additive = false;
    };
    struct EmitterState {
        glm::vec3 lastPosition{0.0f};
        bool wasActive = false;
        bool seenThisFrame = false;
        std::vector<float> carry;  // per layer: the fraction of a particle owed by its continuous rate
        std::vector<Particle> particles;
    };
    struct Layer;  // one kind of particle within a preset; defined with the presets

    static const std::vector<std::pair<std::string, std::vector<Layer>>>& Presets();
    void Emit(EmitterState& state, const Layer& layer, glm::vec3 from, glm::vec3 to, float scale, int count);
    float Random(float lo, float hi);

    std::unordered_map<uint64_t, EmitterState> emitters;
    std::mt19937 random;
    size_t total = 0;
};

}  // namespace bf
