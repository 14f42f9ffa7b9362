/*
 * Turns a per-frame list of emitters into moving, ageing billboard data. A table of presets
 * describes each effect as one or more layers; Update matches emitters to presets by name, lets
 * Emit spawn what each layer owes, then moves and retires the particles, and AppendItems reads off
 * their current look. State is kept per emitter id between calls, so bursts fire once and trails
 * join up. One running total caps the particles of all emitters together.
 */
#include "app/render/ParticleSimulator.h"

#include <algorithm>
#include <cmath>

namespace bf {

// One kind of particle within an effect. Every preset layer sets either burst or rate; the one
// left at zero is switched off.
struct ParticleSimulator::Layer {
    int burst = 0;              // particles at once, for burst presets
    float rate = 0.0f;          // particles per second, for continuous presets
    float lifeMin = 0.5f, lifeMax = 1.0f;
    float speedMin = 0.0f, speedMax = 1.0f;
    glm::vec3 direction{0.0f};  // preferred direction of travel; zero = any
    float spread = 1.0f;        // 0 exactly along direction .. 1 anywhere
    // Downward acceleration; a negative value makes particles rise.
    float gravity = 0.0f;
    // Share of the velocity lost per second, applied step by step: 3.5 at a step of 0.016 s keeps
    // 1 - 0.056 = 0.944 of it.
    float drag = 0.0f;
    float sizeMin = 0.1f, sizeMax = 0.1f;
    // Multiplies a particle's own starting size: above 1 it swells, at 0 it shrinks to nothing.
    float sizeEndFactor = 1.0f;
    glm::vec4 colorStart{1.0f};
    glm::vec4 colorEnd{1.0f, 1.0f, 1.0f, 0.0f};
    bool additive = false;
    // Greatest distance from the emitter's path at birth, times the scale. Not used when onRing is
    // set.
    float spawnRadius = 0.0f;
    bool onRing = false;        // spawn on a horizontal circle of radius `scale`; sizes are not scaled
    bool confetti = false;      // each particle takes a colour from a bright palette
};

const std::vector<std::string>& ParticleSimulator::PresetNames()
{
    // Built once from the preset table, in its order, so a preset added there is known here
    // without further work.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const auto& p : Presets()) {
            out.push_back(p.first);
        }
        return out;
    }();
    return names;
}

bool ParticleSimulator::IsKnownPreset(const std::string& name)
{
    const auto& names = PresetNames();
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Built on first use and kept for the whole run, so references into it stay valid. The order of
// layers within a preset matters: Update keeps each layer's fractional remainder under its index.
const std::vector<std::pair<std::string, std::vector<ParticleSimulator::Layer>>>& ParticleSimulator::Presets()
{
    using Layer = ParticleSimulator::Layer;
    static const std::vector<std::pair<std::string, std::vector<Layer>>> presets = [] {
        std::vector<std::pair<std::string, std::vector<Layer>>> out;
        {
            Layer drops;
            drops.burst = 22;
            drops.lifeMin = 0.45f, drops.lifeMax = 0.85f;
            drops.speedMin = 2.0f, drops.speedMax = 4.5f;
            drops.direction = {0, 1, 0};
            drops.spread = 0.85f;
            drops.gravity = 12.0f;
            drops.sizeMin = 0.11f, drops.sizeMax = 0.2f, drops.sizeEndFactor = 0.4f;
            drops.colorStart = {0.86f, 0.08f, 0.1f, 1.0f};
            drops.colorEnd = {0.55f, 0.02f, 0.05f, 0.85f};
            drops.spawnRadius = 0.15f;
            // Starts as a copy of the drops, so direction, spread and spawn radius carry over, and
            // a change to those above changes the mist too.
            Layer mist = drops;
            mist.burst = 6;
            mist.lifeMin = 0.25f, mist.lifeMax = 0.4f;
            mist.speedMin = 0.4f, mist.speedMax = 1.0f;
            // Cancels the gravity copied from the drops, so the mist hangs where it spreads.
            mist.gravity = 0.0f;
            mist.sizeMin = 0.3f, mist.sizeMax = 0.45f, mist.sizeEndFactor = 1.8f;
            mist.colorStart = {0.9f, 0.15f, 0.15f, 0.6f};
            mist.colorEnd = {0.6f, 0.05f, 0.05f, 0.0f};
            out.push_back({"blood", {drops, mist}});
        }
        {
            Layer drip;
            drip.rate = 9.0f;
            drip.lifeMin = 0.5f, drip.lifeMax = 0.8f;
            drip.speedMin = 0.0f, drip.speedMax = 0.4f;
            drip.direction = {0, -1, 0};
            drip.spread = 0.5f;
            drip.gravity = 7.0f;
            drip.sizeMin = 0.07f, drip.sizeMax = 0.1f, drip.sizeEndFactor = 0.6f;
            drip.colorStart = {0.8f, 0.06f, 0.08f, 1.0f};
            drip.colorEnd = {0.5f, 0.02f, 0.04f, 0.6f};
            drip.spawnRadius = 0.1f;
            out.push_back({"drip", {drip}});
        }
        {
            Layer fire;
            fire.burst = 30;
            fire.lifeMin = 0.3f, fire.lifeMax = 0.65f;
            fire.speedMin = 2.5f, fire.speedMax = 5.5f;
            fire.drag = 3.5f;
            fire.sizeMin = 0.5f, fire.sizeMax = 0.85f, fire.sizeEndFactor = 1.9f;
            fire.colorStart = {1.0f, 0.85f, 0.4f, 1.0f};
            fire.colorEnd = {1.0f, 0.22f, 0.04f, 0.0f};
            fire.additive = true;
            fire.spawnRadius = 0.25f;
            Layer smoke;
            smoke.burst = 14;
            smoke.lifeMin = 0.8f, smoke.lifeMax = 1.3f;
            smoke.speedMin = 0.8f, smoke.speedMax = 2.2f;
            smoke.direction = {0, 1, 0};
            smoke.spread = 0.7f;
            smoke.drag = 1.5f;
            // Negative, so the smoke keeps drifting upward while drag eats its first push.
            smoke.gravity = -0.8f;
            smoke.sizeMin = 0.5f, smoke.sizeMax = 0.8f, smoke.sizeEndFactor = 2.4f;
            smoke.colorStart = {0.36f, 0.33f, 0.31f, 0.7f};
            smoke.colorEnd = {0.55f, 0.55f, 0.55f, 0.0f};
            smoke.spawnRadius = 0.3f;
            Layer sparks;
            sparks.burst = 18;
            sparks.lifeMin = 0.4f, sparks.lifeMax = 0.8f;
            sparks.speedMin = 5.0f, sparks.speedMax = 9.0f;
            sparks.direction = {0, 1, 0};
            sparks.spread = 0.8f;
            sparks.gravity = 10.0f;
            sparks.drag = 0.8f;
            sparks.sizeMin = 0.08f, sparks.sizeMax = 0.13f, sparks.sizeEndFactor = 0.5f;
            sparks.colorStart = {1.0f, 0.95f, 0.6f, 1.0f};
            sparks.colorEnd = {1.0f, 0.5f, 0.1f, 0.0f};
            sparks.additive = true;
            out.push_back({"explosion", {fire, smoke, sparks}});
        }
        {
            Layer flame;
            flame.rate = 14.0f;  // per unit of radius: the ring's length grows with it
            flame.lifeMin = 0.45f, flame.lifeMax = 0.85f;
            flame.speedMin = 0.5f, flame.speedMax = 1.2f;
            flame.direction = {0, 1, 0};
            flame.spread = 0.15f;
            flame.sizeMin = 0.25f, flame.sizeMax = 0.4f, flame.sizeEndFactor = 0.2f;
            flame.colorStart = {1.0f, 0.6f, 0.18f, 0.9f};
            flame.colorEnd = {1.0f, 0.18f, 0.04f, 0.0f};
            flame.additive = true;
            flame.onRing = true;
            out.push_back({"fireRange", {flame}});
        }
        {
            Layer confetti;
            confetti.burst = 120;
            confetti.lifeMin = 1.6f, confetti.lifeMax = 2.6f;
            confetti.speedMin = 6.0f, confetti.speedMax = 11.0f;
            confetti.direction = {0, 1, 0};
            confetti.spread = 0.45f;
            confetti.gravity = 5.0f;
            confetti.drag = 1.3f;
            confetti.sizeMin = 0.16f, confetti.sizeMax = 0.26f, confetti.sizeEndFactor = 0.8f;
            // No colours are set for this layer because Emit replaces both with a palette colour.
            confetti.confetti = true;
            confetti.spawnRadius = 0.5f;
            Layer sparkle;
            sparkle.burst = 30;
            sparkle.lifeMin = 0.5f, sparkle.lifeMax = 1.0f;
            sparkle.speedMin = 2.0f, sparkle.speedMax = 6.0f;
            sparkle.drag = 2.0f;
            sparkle.sizeMin = 0.2f, sparkle.sizeMax = 0.35f, sparkle.sizeEndFactor = 0.1f;
            sparkle.colorStart = {1.0f, 0.95f, 0.6f, 1.0f};
            sparkle.colorEnd = {1.0f, 0.8f, 0.3f, 0.0f};
            sparkle.additive = true;
            out.push_back({"win", {confetti, sparkle}});
        }
        {
            Layer spark;
            spark.rate = 60.0f;
            spark.lifeMin = 0.25f, spark.lifeMax = 0.45f;
            spark.speedMin = 1.0f, spark.speedMax = 2.5f;
            spark.gravity = 3.0f;
            spark.sizeMin = 0.12f, spark.sizeMax = 0.2f, spark.sizeEndFactor = 0.0f;
            spark.colorStart = {1.0f, 0.96f, 0.65f, 1.0f};
            spark.colorEnd = {1.0f, 0.6f, 0.2f, 0.0f};
            spark.additive = true;
            out.push_back({"drawSpark", {spark}});
        }
        {
            Layer trail;
            trail.rate = 70.0f;
            trail.lifeMin = 0.25f, trail.lifeMax = 0.45f;
            trail.speedMin = 0.0f, trail.speedMax = 0.4f;
            trail.sizeMin = 0.38f, trail.sizeMax = 0.5f, trail.sizeEndFactor = 0.15f;
            trail.colorStart = {1.0f, 0.72f, 0.22f, 0.9f};
            trail.colorEnd = {0.9f, 0.15f, 0.04f, 0.0f};
            trail.additive = true;
            trail.spawnRadius = 0.06f;
            Layer smoke;
            smoke.rate = 14.0f;
            smoke.lifeMin = 0.5f, smoke.lifeMax = 0.8f;
            smoke.speedMin = 0.1f, smoke.speedMax = 0.5f;
            smoke.direction = {0, 1, 0};
            smoke.spread = 0.6f;
            smoke.sizeMin = 0.2f, smoke.sizeMax = 0.3f, smoke.sizeEndFactor = 2.0f;
            smoke.colorStart = {0.4f, 0.38f, 0.36f, 0.45f};
            smoke.colorEnd = {0.6f, 0.6f, 0.6f, 0.0f};
            out.push_back({"fireTrail", {trail, smoke}});
        }
        {
            Layer sparkle;
            sparkle.rate = 22.0f;
            sparkle.lifeMin = 0.3f, sparkle.lifeMax = 0.6f;
            sparkle.speedMin = 0.3f, sparkle.speedMax = 1.0f;
            sparkle.sizeMin = 0.1f, sparkle.sizeMax = 0.16f, sparkle.sizeEndFactor = 0.0f;
            sparkle.colorStart = {1.0f, 0.92f, 0.45f, 1.0f};
            sparkle.colorEnd = {1.0f, 0.75f, 0.2f, 0.0f};
            sparkle.additive = true;
            sparkle.spawnRadius = 0.2f;
            out.push_back({"coinSparkle", {sparkle}});
        }
        {
            // Where a piece of a washed-away bridge meets the water: a crown of drops and a ring of foam.
            Layer drops;
            drops.burst = 18;
            drops.lifeMin = 0.45f, drops.lifeMax = 0.8f;
            drops.speedMin = 2.2f, drops.speedMax = 4.2f;
            drops.direction = {0, 1, 0};
            drops.spread = 0.55f;
            drops.gravity = 11.0f;
            drops.sizeMin = 0.09f, drops.sizeMax = 0.16f, drops.sizeEndFactor = 0.5f;
            drops.colorStart = {0.92f, 0.98f, 1.0f, 0.95f};
            drops.colorEnd = {0.6f, 0.85f, 0.98f, 0.0f};
            drops.spawnRadius = 0.25f;
            Layer foam;
            foam.burst = 14;
            foam.lifeMin = 0.5f, foam.lifeMax = 0.9f;
            foam.speedMin = 0.2f, foam.speedMax = 0.6f;
            foam.direction = {0, 1, 0};
            foam.spread = 0.2f;
            foam.sizeMin = 0.22f, foam.sizeMax = 0.34f, foam.sizeEndFactor = 1.8f;
            foam.colorStart = {1.0f, 1.0f, 1.0f, 0.8f};
            foam.colorEnd = {0.85f, 0.95f, 1.0f, 0.0f};
            // The ring's radius follows the scale while the size of the foam does not; the drops
            // above grow in both.
            foam.onRing = true;
            out.push_back({"splash", {drops, foam}});
        }
        {
            // A blow landing: a quick star of bright sparks and a puff of dust, over before the next.
            Layer sparks;
            sparks.burst = 14;
            sparks.lifeMin = 0.15f, sparks.lifeMax = 0.3f;
            sparks.speedMin = 3.0f, sparks.speedMax = 6.0f;
            sparks.drag = 4.0f;
            sparks.sizeMin = 0.08f, sparks.sizeMax = 0.14f, sparks.sizeEndFactor = 0.3f;
            sparks.colorStart = {1.0f, 0.97f, 0.8f, 1.0f};
            sparks.colorEnd = {1.0f, 0.7f, 0.25f, 0.0f};
            sparks.additive = true;
            Layer dust;
            dust.burst = 5;
            dust.lifeMin = 0.3f, dust.lifeMax = 0.5f;
            dust.speedMin = 0.3f, dust.speedMax = 0.9f;
            dust.sizeMin = 0.3f, dust.sizeMax = 0.45f, dust.sizeEndFactor = 1.8f;
            dust.colorStart = {1.0f, 1.0f, 1.0f, 0.55f};
            dust.colorEnd = {0.9f, 0.9f, 0.85f, 0.0f};
            dust.spawnRadius = 0.1f;
            out.push_back({"impact", {sparks, dust}});
        }
        {
            // Behind a flying arrow: a pale streak that shows its line against water and grass alike.
            Layer streak;
            // With lives of about 0.2 s, this keeps some 19 particles alive at once, close to
            // where they were born since they hardly move.
            streak.rate = 90.0f;
            streak.lifeMin = 0.18f, streak.lifeMax = 0.25f;
            streak.speedMin = 0.0f, streak.speedMax = 0.1f;
            streak.sizeMin = 0.1f, streak.sizeMax = 0.12f, streak.sizeEndFactor = 0.2f;
            streak.colorStart = {1.0f, 1.0f, 0.92f, 0.9f};
            streak.colorEnd = {1.0f, 0.95f, 0.7f, 0.0f};
            streak.additive = true;
            out.push_back({"arrowTrail", {streak}});
        }
        return out;
    }();
    return presets;
}

ParticleSimulator::ParticleSimulator(uint32_t seed) : random(seed) {}

// Needs lo <= hi. Every draw advances the one generator, so adding, dropping or reordering draws
// changes what later particles get from the same seed.
float ParticleSimulator::Random(float lo, float hi)
{
    return std::uniform_real_distribution<float>(lo, hi)(random);
}

// Spawns up to count particles spread along the line from one point to the other; a burst passes
// the same point twice. A count of zero spawns nothing. Once the shared cap is reached the rest
// are dropped, not put off to a later frame.
void ParticleSimulator::Emit(EmitterState& state, const Layer& layer, glm::vec3 from, glm::vec3 to, float scale,
                             int count)
{
    static const glm::vec4 kConfetti[] = {{1.0f, 0.3f, 0.35f, 1}, {1.0f, 0.8f, 0.2f, 1}, {0.3f, 0.8f, 1.0f, 1},
                                          {0.45f, 0.9f, 0.4f, 1}, {0.8f, 0.45f, 1.0f, 1}, {1.0f, 0.55f, 0.2f, 1}};
    // Speed, size and gravity all take this factor, so an effect at scale 2 traces the same shape
    // twice as large in the same time. Ring layers keep their own size and only the circle grows.
    const float sizeScale = layer.onRing ? 1.0f : scale;
    for (int i = 0; i < count && total < kMaxParticles; ++i) {
        Particle p;
        // Each particle gets its own slice of the line and a random place in it, which avoids
        // clumps and gaps: the third of four (i = 2) with a draw of 0.5 lands at 2.5 / 4 = 0.625.
        const float along = count > 1 ? (i + Random(0.0f, 1.0f)) / count : Random(0.0f, 1.0f);
        p.position = glm::mix(from, to, along);
        glm::vec3 unit;
        // Draws points in a cube until one falls inside the unit ball, so that directions are
        // even; normalising any cube point would favour the corners. Points very near the centre
        // are refused because they have no reliable direction.
        do {
            unit = {Random(-1, 1), Random(-1, 1), Random(-1, 1)};
        } while (glm::dot(unit, unit) > 1.0f || glm::dot(unit, unit) < 1e-4f);
        unit = glm::normalize(unit);
        if (layer.onRing) {
            const float a = Random(0.0f, 6.2831853f);
            p.position += glm::vec3(std::cos(a), 0.0f, std::sin(a)) * scale;
        } else {
            // The same unit vector sets the offset and, below, the direction, so particles with no
            // preferred direction fly straight out from the centre.
            p.position += unit * Random(0.0f, layer.spawnRadius * scale);
        }
        glm::vec3 dir = unit;
        if (glm::dot(layer.direction, layer.direction) > 0.0f) {
            // The blend leans the preferred direction towards a random one. At a spread of 0.15
            // the tilt stays within about 10 degrees, as sin = 0.15 / 0.85.
            dir = glm::mix(glm::normalize(layer.direction), unit, layer.spread);
            // At a spread of 0.5 a random vector pointing the opposite way cancels the direction;
            // normalising that would give NaN, so the plain direction is used.
            dir = glm::dot(dir, dir) > 1e-6f ? glm::normalize(dir) : glm::normalize(layer.direction);
        }
        p.velocity = dir * Random(layer.speedMin, layer.speedMax) * sizeScale;
        p.life = Random(layer.lifeMin, layer.lifeMax);
        p.sizeStart = Random(layer.sizeMin, layer.sizeMax) * sizeScale;
        p.sizeEnd = p.sizeStart * layer.sizeEndFactor;
        p.colorStart = layer.colorStart;
        p.colorEnd = layer.colorEnd;
        if (layer.confetti) {
            // The bounds are inclusive and must match the six palette entries. The end colour is
            // the same hue at zero alpha, so a piece fades without changing colour.
            p.colorStart = kConfetti[std::uniform_int_distribution<int>(0, 5)(random)];
            p.colorEnd = glm::vec4(glm::vec3(p.colorStart), 0.0f);
        }
        p.gravity = layer.gravity * sizeScale;
        p.drag = layer.drag;
        p.additive = layer.additive;
        state.particles.push_back(p);
        ++total;
    }
}

// Runs in three passes: unmark every known emitter, spawn for the listed ones, then move the
// particles of all of them, listed or not. New particles are therefore already moved by one step
// when they are first drawn.
void ParticleSimulator::Update(const std::vector<ParticleEmitter>& list, float dt)
{
    // After a long pause the surplus time is dropped, so trails do not pour out seconds of
    // particles at once and nothing leaps ahead.
    dt = std::min(dt, 0.1f);
    for (auto& [id, state] : emitters) {
        state.seenThisFrame = false;
    }
    for (const ParticleEmitter& e : list) {
        const auto preset = std::find_if(Presets().begin(), Presets().end(),
                                         [&](const auto& p) { return p.first == e.preset; });
        if (preset == Presets().end() || !std::isfinite(e.position.x) || !std::isfinite(e.position.y) ||
            !std::isfinite(e.position.z)) {
            // Skipped before it is marked as seen, so an unknown preset or a NaN position is
            // treated like an emitter missing from the list.
            continue;
        }
        auto [it, created] = emitters.try_emplace(e.id);
        EmitterState& state = it->second;
        if (created || !state.wasActive) {
            // An emitter that was off or absent may have moved meanwhile; starting from its
            // present place keeps a trail from being drawn across the gap.
            state.lastPosition = e.position;
        }
        state.seenThisFrame = true;
        // With zero as the first argument a NaN scale comes out as zero too, since the comparison
        // is false, and nothing is spawned.
        const float scale = std::max(0.0f, e.scale);
        // One remainder per layer. Existing values are kept, and slots are added or cut if the id
        // now names a preset with another number of layers.
        state.carry.resize(preset->second.size(), 0.0f);
        if (e.active && scale > 0.0f) {
            for (size_t k = 0; k < preset->second.size(); ++k) {
                const Layer& layer = preset->second[k];
                // Fires only on the step from inactive to active, and does not need time to pass:
                // a burst still appears when dt is zero. To fire again the emitter must be
                // inactive or unlisted for a frame.
                if (layer.burst > 0 && !state.wasActive) {
                    Emit(state, layer, e.position, e.position, scale, layer.burst);
                }
                if (layer.rate > 0.0f && dt > 0.0f) {
                    // A ring's length grows with its radius, and so does its flame.
                    const float rate = layer.onRing ? layer.rate * std::max(scale, 0.25f) : layer.rate;
                    // The fraction is carried over, or slow rates would never spawn. At 60 a
                    // second and a dt of 0.016, 0.96 is owed: none now and 0.96 carried, then 1.92
                    // gives one and carries 0.92.
                    const float owed = rate * dt + state.carry[k];
                    const int count = static_cast<int>(owed);
                    Emit(state, layer, state.lastPosition, e.position, scale, count);
                    state.carry[k] = owed - count;
                }
            }
        }
        state.wasActive = e.active;
        // Moved on only after all layers have run, as each of them spawns along the way from the
        // old position.
        state.lastPosition = e.position;
    }
    for (auto it = emitters.begin(); it != emitters.end();) {
        EmitterState& state = it->second;
        if (!state.seenThisFrame) {
            // If the emitter comes back while its old particles still live, it counts as newly
            // started and its bursts fire again.
            state.wasActive = false;
        }
        if (dt > 0.0f) {
            for (Particle& p : state.particles) {
                p.velocity.y -= p.gravity * dt;
                // The floor at zero stops a strong drag from turning the velocity round: with dt
                // at most 0.1 that would take a drag above 10.
                p.velocity *= std::max(0.0f, 1.0f - p.drag * dt);
                p.position += p.velocity * dt;
                p.age += dt;
            }
            const size_t before = state.particles.size();
            std::erase_if(state.particles, [](const Particle& p) { return p.age >= p.life; });
            // Keeps total equal to the particles really held; the cap in Emit and ParticleCount
            // both rely on it.
            total -= before - state.particles.size();
        }
        // An emitter that has gone keeps its state until its last particle has died, so effects
        // fade out instead of vanishing.
        if (!state.seenThisFrame && state.particles.empty()) {
            it = emitters.erase(it);
        } else {
            ++it;
        }
    }
}

// Adds to the list without clearing it, so a caller reusing a list has to empty it first.
void ParticleSimulator::AppendItems(std::vector<ParticleItem>* out) const
{
    for (const auto& [id, state] : emitters) {
        for (const Particle& p : state.particles) {
            // Needs a life above zero, which every preset's lifeMin gives. Halfway through, a fire
            // particle born at size 0.5 and ending at 0.95 is 0.725 wide.
            const float t = glm::clamp(p.age / p.life, 0.0f, 1.0f);
            ParticleItem item;
            item.position = p.position;
            item.size = glm::mix(p.sizeStart, p.sizeEnd, t);
            item.color = glm::mix(p.colorStart, p.colorEnd, t);
            item.additive = p.additive;
            out->push_back(item);
        }
    }
}

// Also forgets which emitters were active and what fractions they were owed. The total must go to
// zero with the particles, or the cap would go on counting them; the random generator is not
// reseeded.
void ParticleSimulator::Clear()
{
    emitters.clear();
    total = 0;
}

size_t ParticleSimulator::ParticleCount() const { return total; }

}  // namespace bf
