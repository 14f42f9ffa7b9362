/*
 * Holds the geometry behind target choice, fireball throws and the designers' ring. It keeps no
 * state between calls; only the ring builder changes the scene.
 */
#include "towers/ShooterRules.h"

#include <cmath>

#include "platform/core/Scene.h"
#include "platform/render/Renderer.h"

namespace bf {

namespace {
constexpr float kPi = 3.1415927f;
constexpr float kRingHeightDropUnits = 5.0f;
constexpr float kThrowDistanceScale = 10.0f;
}  // namespace

Object* FirstUnitInRange(const std::vector<Ref<Object>>& units, glm::vec3 from, float range)
{
    for (const Ref<Object>& ref : units) {
        Object* unit = ref.Get();
        // With a range of 5 and units at 6, 4 and 2, the one at 4 is returned: list order decides,
        // not nearness.
        if (unit && glm::distance(unit->transform.GetPosition(), from) < range) {
            return unit;
        }
    }
    return nullptr;
}

glm::vec3 FireBallThrowForce(glm::vec3 shooterPosition, glm::vec3 spawnPosition, float fireBallForce,
                             float targetDistance)
{
    // An offset of (0, 1, 1), a force of 100 and a target 5 away give (0, 50, 50); at a distance
    // of 10 the scale cancels out.
    return (spawnPosition - shooterPosition) * fireBallForce * targetDistance / kThrowDistanceScale;
}

Object* BuildRangeRing(Scene& scene, const Object& markerTemplate, glm::vec3 centre, float radius, int32_t count,
                       const std::shared_ptr<Material>& material)
{
    Object* ring = scene.CreateObject("RangeCircle");
    for (int32_t i = 0; i < count; ++i) {
        // The index stops short of count, so the last marker does not land on the first; 100
        // markers stand 3.6 degrees apart. A count of 0 or less skips the loop, and with it the
        // division, and yields an empty ring.
        const float angle = 2.0f * kPi * float(i) / float(count);
        Object* marker = scene.Instantiate(markerTemplate);
        // A centre at height 4 puts the markers at 2 * 4 - 5 = 3.
        marker->transform.SetPosition(glm::vec3(centre.x + std::cos(angle) * radius,
                                                2.0f * centre.y - kRingHeightDropUnits,
                                                centre.z + std::sin(angle) * radius));
        marker->transform.SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        marker->transform.SetParent(ring, true);
        // A marker without a Renderer still takes its place in the ring, just without the
        // material.
        if (auto* renderer = marker->GetComponent<Renderer>()) {
            renderer->material = material;
        }
    }
    return ring;
}

}  // namespace bf
