/*
 * Resizes units by a fixed step on each axis and clones the blood effects of a hit from templates.
 */
#include "units/UnitBody.h"

#include "platform/core/Scene.h"

namespace bf {

void GrowUnit(Transform& transform) { transform.localScale += glm::vec3(kUnitScaleStep); }

void ShrinkUnit(Transform& transform) { transform.localScale -= glm::vec3(kUnitScaleStep); }

void SpawnBloodBurst(const Object& burstTemplate, glm::vec3 hitPoint)
{
    Scene& scene = burstTemplate.GetScene();
    Object* burst = scene.Instantiate(burstTemplate);
    burst->transform.SetPosition(hitPoint);
    scene.Destroy(burst, kBloodBurstLifeSeconds);
}

Object& SpawnBloodDrip(const Object& dripTemplate, Object& unit, glm::vec3 hitPoint)
{
    Object* drip = unit.GetScene().Instantiate(dripTemplate);
    drip->transform.SetParent(&unit, true);
    drip->transform.SetPosition(hitPoint);
    // Returned so that a killing arrow can hand the drip to the ragdoll before the unit is
    // destroyed.
    return *drip;
}

}  // namespace bf
