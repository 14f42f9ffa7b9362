#include "units/RagdollSwap.h"

#include <vector>

#include "flow/GameFeedback.h"
#include "flow/GameManager.h"
#include "flow/GameSounds.h"
#include "platform/core/Scene.h"
#include "platform/render/Renderer.h"
#include "units/Ragdoll.h"

namespace bf {
namespace {

void CollectRenderers(const Object& object, std::vector<Renderer*>& out)
{
    for (Renderer* r : object.GetComponents<Renderer>()) {
        out.push_back(r);
    }
    for (const auto& child : object.transform.Children()) {
        if (const Object* c = child.Get()) {
            CollectRenderers(*c, out);
        }
    }
}

Object& SpawnRagdoll(GameManager& manager, Object& unit, const Object& unitBodyMesh, RagdollCarry carry,
                     glm::vec3 impulse)
{
    Scene& scene = unit.GetScene();
    Object* clone = scene.Instantiate(*manager.ragdoll);
    clone->transform.SetPosition(unit.transform.GetPosition());
    // A template without a Ragdoll is only a body that falls where the unit stood.
    Ragdoll* ragdoll = clone->GetComponent<Ragdoll>();
    if (!ragdoll) {
        return *clone;
    }
    Object& body = ragdoll->body->GetObject();
    if (carry.drip) {
        carry.drip->transform.SetParent(&body, true);
    }
    if (carry.arrow) {
        carry.arrow->transform.SetParent(&body, true);
    }
    // One template serves both armies; the material tells them apart. A body is a rig of parts, each
    // drawn by its own renderer, so the whole ragdoll rig takes the unit's material.
    if (const auto* source = unitBodyMesh.GetComponentInChildren<Renderer>()) {
        std::vector<Renderer*> renderers;
        CollectRenderers(*ragdoll->bodyMesh, renderers);
        for (Renderer* r : renderers) {
            r->material = source->material;
        }
    }
    ragdoll->body->AddForce(impulse, ForceMode::Impulse);
    return *clone;
}

void RetireUnit(Object& unit, Object& ragdoll)
{
    Scene& scene = unit.GetScene();
    scene.Destroy(&unit);
    scene.Destroy(&ragdoll, kRagdollLifeSeconds);
}

}  // namespace

void ReplaceWithRagdoll(GameManager& manager, Object& unit, const Object& unitBodyMesh, RagdollCarry carry,
                        glm::vec3 impulse, int32_t coinsToDrop)
{
    GameFeedback::PlayAt(unit.GetScene(), GameSounds::kUnitFall, unit.transform.GetPosition(),
                         {.pitchJitterSemitones = 2.0f});
    GameFeedback::Shake(unit.GetScene(), GameFeedback::kDeathShake);
    Object& ragdoll = SpawnRagdoll(manager, unit, unitBodyMesh, carry, impulse);
    // From the unit, which is still standing: the coins scatter around where it died.
    manager.UpdateCoin(unit.transform.GetPosition(), coinsToDrop);
    RetireUnit(unit, ragdoll);
}

}  // namespace bf
