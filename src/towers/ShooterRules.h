#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Ref.h"

namespace bf {

class Material;
class Object;
class Scene;

// The rules both sides' shooters follow, kept in one place so that Attacker and EnemyAttacker cannot
// drift apart on them.

inline constexpr const char* kShooterPoseParameter = "value";
inline constexpr int32_t kShooterPoseReady = 0;
inline constexpr int32_t kShooterPoseArrowShot = 1;
inline constexpr int32_t kShooterPoseFirstThrow = 1;
inline constexpr int32_t kShooterPoseLastThrow = 2;
inline constexpr int32_t kShooterPoseDeath = 5;

inline constexpr float kTargetCheckSeconds = 0.5f;  // between two target checks, plus one frame
inline constexpr float kRangeCircleDropUnits = 3.0f;  // the authored ring is lowered by this much
inline constexpr float kRangeCircleDetachSeconds = 0.5f;  // until the ring stops turning with its shooter

// The first unit of `units`, in list order, whose straight-line distance from `from` is strictly
// below `range`; entries whose object is gone are skipped. Null when none qualifies.
Object* FirstUnitInRange(const std::vector<Ref<Object>>& units, glm::vec3 from, float range);

// The one force that throws a fireball: along the spawn marker's offset from the shooter, growing
// linearly with the distance to the target.
glm::vec3 FireBallThrowForce(glm::vec3 shooterPosition, glm::vec3 spawnPosition, float fireBallForce,
                             float targetDistance);

// A designer's ring of `count` marker clones around `centre` at `radius`, parented to a new top-level
// object named "RangeCircle", which is returned. The markers sit at twice the centre's height minus 5.
Object* BuildRangeRing(Scene& scene, const Object& markerTemplate, glm::vec3 centre, float radius, int32_t count,
                       const std::shared_ptr<Material>& material);

}  // namespace bf
