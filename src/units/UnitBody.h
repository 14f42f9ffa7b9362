#pragma once
#include <cstdint>

#include <glm/glm.hpp>

namespace bf {

class Object;
class Transform;

// What soldiers and enemies share: their animation values, the size step of each health point and
// the blood of an arrow hit.
inline constexpr const char* kUnitAnimationParameter = "value";
inline constexpr int32_t kUnitStand = 0;
inline constexpr int32_t kUnitWalk = 1;
inline constexpr int32_t kUnitPunch = 6;

inline constexpr float kUnitScaleStep = 0.5f;         // per axis: grown once from health 2, shrunk per hit survived
inline constexpr float kBloodBurstLifeSeconds = 2.0f;  // like every other one-shot effect

// Neither is clamped: a unit hit often enough stands at zero size, or below.
void GrowUnit(Transform& transform);
void ShrinkUnit(Transform& transform);

// A burst at the hit point, on its own, gone after kBloodBurstLifeSeconds.
void SpawnBloodBurst(const Object& burstTemplate, glm::vec3 hitPoint);
// A dripping effect at the hit point that moves with the unit (and later with its ragdoll).
Object& SpawnBloodDrip(const Object& dripTemplate, Object& unit, glm::vec3 hitPoint);

}  // namespace bf
