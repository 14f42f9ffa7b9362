#include "towers/FireBall.h"

#include "flow/GameFeedback.h"
#include "flow/GameSounds.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "units/Enemy.h"
#include "units/Player.h"

namespace bf {

namespace {
constexpr const char* kDrawAreaTag = "DrawArea";
constexpr float kEffectRaiseUnits = 0.5f;
constexpr float kExplosionScale = 3.0f;
constexpr float kRangeEffectScale = 2.0f;
constexpr float kEffectLifeSeconds = 2.0f;
constexpr size_t kPlayerFlightEffect = 0;
constexpr size_t kEnemyFlightEffect = 1;

float HorizontalDistance(glm::vec3 a, glm::vec3 b) { return glm::distance(glm::vec2(a.x, a.z), glm::vec2(b.x, b.z)); }

// Every unit of `units` strictly within `range` of `centre` in x and z, in list order.
std::vector<Ref<Object>> UnitsInBlast(const std::vector<Ref<Object>>& units, glm::vec3 centre, float range)
{
    std::vector<Ref<Object>> hit;
    for (const Ref<Object>& ref : units) {
        if (Object* unit = ref.Get(); unit && HorizontalDistance(unit->transform.GetPosition(), centre) < range) {
            hit.push_back(ref);
        }
    }
    return hit;
}
}  // namespace

void FireBall::Start()
{
    const bool enemySide = supporterType == SupporterType::Enemy;
    movingBallFX[kPlayerFlightEffect]->SetActive(!enemySide);
    movingBallFX[kEnemyFlightEffect]->SetActive(enemySide);
    StartRoutine(SelfDestroy());
}

Routine FireBall::SelfDestroy()
{
    co_await Wait(lifeTime);
    // An explosion in the frame the wait ran out has already asked for the same end; asking twice is
    // harmless, the flush skips what is gone.
    GetScene().Destroy(&GetObject());
}

void FireBall::OnTriggerEnter(Collider& other)
{
    if (other.GetObject().tag != kDrawAreaTag) {
        return;
    }
    Object* explosionTemplate = nullptr;
    Object* rangeTemplate = nullptr;
    switch (supporterType) {
    case SupporterType::Player:
        explosionTemplate = explosionVFXPlayer.Get();
        rangeTemplate = rangeVFXPlayer.Get();
        break;
    case SupporterType::Enemy:
        explosionTemplate = explosionVFXEnemy.Get();
        rangeTemplate = rangeVFXEnemy.Get();
        break;
    default: return;
    }
    Scene& scene = GetScene();
    const glm::vec3 at = GetTransform().GetPosition() + glm::vec3(0.0f, kEffectRaiseUnits, 0.0f);

    GameFeedback::PlayAt(scene, GameSounds::kFireballBlast, at, {.pitchJitterSemitones = 1.0f});
    GameFeedback::Shake(scene, GameFeedback::kBlastShake);
    Object* explosion = scene.Instantiate(*explosionTemplate);
    explosion->transform.SetPosition(at);
    explosion->transform.localScale *= kExplosionScale;
    scene.Destroy(explosion, kEffectLifeSeconds);

    Object* rangeEffect = scene.Instantiate(*rangeTemplate);
    rangeEffect->transform.SetPosition(at);
    rangeEffect->transform.localScale *= kRangeEffectScale;

    CheckAndDamage();
    scene.Destroy(rangeEffect, kEffectLifeSeconds);
    // Once its destruction is due the engine delivers it no further contacts, so it explodes once.
    scene.Destroy(&GetObject());
}

void FireBall::CheckAndDamage()
{
    const glm::vec3 centre = GetTransform().GetPosition();
    switch (supporterType) {
    case SupporterType::Player:
        // Settled before the first hit: a unit that dies of its hit takes itself out of this list.
        for (const Ref<Object>& ref : UnitsInBlast(manager->enemies, centre, range)) {
            if (Object* unit = ref.Get()) {
                if (auto* enemy = unit->GetComponent<Enemy>()) {
                    enemy->HitFireball();
                }
            }
        }
        break;
    case SupporterType::Enemy:
        for (const Ref<Object>& ref : UnitsInBlast(manager->players, centre, range)) {
            if (Object* unit = ref.Get()) {
                if (auto* player = unit->GetComponent<Player>()) {
                    player->HitFireball();
                }
            }
        }
        break;
    }
}

}  // namespace bf
