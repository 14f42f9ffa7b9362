#include "towers/Bullet.h"

#include "flow/GameFeedback.h"
#include "flow/GameSounds.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/render/ParticleEffect.h"
#include "units/Enemy.h"
#include "units/Player.h"

namespace bf {

namespace {
constexpr const char* kEnemyTag = "Enemy";
constexpr const char* kPlayerTag = "Player";
const glm::vec3 kStuckLocalPosition(0.0f, 1.0f, 0.0f);
}  // namespace

void Bullet::Start()
{
    // Started here rather than at cloning, so that it counts the lifetime the shooter left on the clone.
    StartRoutine(SelfDestroy());
}

Routine Bullet::SelfDestroy()
{
    co_await Wait(lifeTime);
    // The routine ends with this behaviour, which a stuck arrow sheds at the end of its hit frame; an
    // arrow that hit in the very frame the wait ran out belongs to the unit now and must stay.
    if (!IsStuck()) {
        GetScene().Destroy(&GetObject());
    }
}

void Bullet::Update()
{
    // A stuck arrow keeps its behaviour until the end of the frame; it must stay where it stuck.
    if (IsStuck()) {
        return;
    }
    Transform& t = GetTransform();
    t.SetPosition(t.GetPosition() + t.Forward() * speed * GetScene().time.deltaTime);
}

void Bullet::OnTriggerEnter(Collider& other)
{
    // Removal of the collider takes effect only at the end of the frame: later contacts of the same
    // frame, even of the same physics step, still arrive and must be ignored.
    if (isHit) {
        return;
    }
    Object& unit = other.GetObject();
    if (unit.tag != kEnemyTag && unit.tag != kPlayerTag) {
        return;
    }
    isHit = true;
    if (bulletType != BulletType::Arrow) {
        return;
    }
    GameFeedback::PlayAt(GetScene(), GameSounds::kArrowHit, unit.transform.GetPosition(),
                         {.pitchJitterSemitones = 1.5f});
    Transform& t = GetTransform();
    t.SetParent(&unit, true);
    t.localPosition = kStuckLocalPosition;
    if (shooter == kShooterPlayerSide) {
        if (auto* enemy = unit.GetComponent<Enemy>()) {
            enemy->Hit(other.ClosestPoint(t.GetPosition()), GetObject());
        }
    } else if (shooter == kShooterEnemySide) {
        if (auto* player = unit.GetComponent<Player>()) {
            player->Hit(other.ClosestPoint(t.GetPosition()), GetObject());
        }
    }
    Scene& scene = GetScene();
    if (auto* collider = GetObject().GetComponent<Collider>()) {
        scene.Destroy(collider);
    }
    // Its flight is over: a stuck arrow trails nothing.
    if (auto* trail = GetObject().GetComponent<ParticleEffect>()) {
        trail->enabled = false;
    }
    scene.Destroy(this);
}

}  // namespace bf
