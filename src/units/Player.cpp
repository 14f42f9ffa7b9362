#include "units/Player.h"

#include <algorithm>
#include <cmath>

#include "flow/DataManager.h"
#include "flow/GameFeedback.h"
#include "flow/GameSounds.h"
#include "flow/GameManager.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/random/Random.h"
#include "units/Enemy.h"
#include "units/RagdollSwap.h"
#include "units/UnitBody.h"

namespace bf {
namespace {

const glm::vec3 kStruckHeight(0.0f, 0.9f, 0.0f);  // where a body blow or a blast lands

constexpr float kMeleeHitJitterSemitones = 2.0f;

}  // namespace

void Player::Start()
{
    Object* managerObject = GetScene().FindWithTag(GameManager::kTag);
    manager = managerObject->GetComponent<GameManager>();
    animator = GetObject().GetComponentInChildren<Animator>();
    agent = GetObject().GetComponent<NavMeshAgent>();
    if (healthCount >= 2) {
        GrowUnit(GetTransform());
    }
}

void Player::Update()
{
    if (!isMoving) {
        return;
    }
    moveTime += GetScene().time.deltaTime;
    if (moveTime > kStuckSeconds && !isFinalTarget) {
        FindNextTargetPoint();
        return;
    }
    if (std::abs(GetTransform().GetPosition().z - target.z) < kArrivalDistance) {
        if (isFinalTarget) {
            StopWalk();
        } else {
            FindNextTargetPoint();
        }
    }
}

void Player::MovePlayer()
{
    // Soldiers walk the path from its end; the point at their own bridge head is skipped.
    moveIndex = int32_t(manager->points.size()) - 1;
    FindNextTargetPoint();
    isMoving = true;
    SetAnimation(kUnitWalk);
}

void Player::FindNextTargetPoint()
{
    moveTime = 0.0f;
    --moveIndex;
    if (moveIndex < 0) {
        StartRoutine(MoveTowardsIsland());
        return;
    }
    target = manager->points[size_t(moveIndex)];
    agent->SetDestination(target);
}

Routine Player::MoveTowardsIsland()
{
    const glm::vec3 island = manager->enemyIsland->transform.GetPosition();
    target = glm::vec3(island.x, GetTransform().GetPosition().y, island.z);
    isFinalTarget = true;
    agent->SetDestination(target);
    co_return;
}

void Player::StopWalk()
{
    isMoving = false;
    agent->Stop();
    SetAnimation(kUnitStand);
}

void Player::StartWalk()
{
    // A stopped agent stays stopped: nothing here gives it a destination again.
    isMoving = true;
    SetAnimation(kUnitWalk);
}

void Player::OnTriggerEnter(Collider& other)
{
    if (isDead) {
        return;
    }
    Object& touched = other.GetObject();
    if (touched.tag != Enemy::kTag || isPunchPlaying) {
        return;
    }
    Enemy* enemy = touched.GetComponent<Enemy>();
    // Tagged parts of an enemy without its behaviour take no part in melee.
    if (!enemy || enemy->isDead) {
        return;
    }
    isPunchPlaying = true;
    // The order of the two draws is part of a seeded run.
    const int32_t side = Random::Range(0, 1000);
    const int32_t lift = Random::Range(2, 4);
    DataManager::force = glm::vec3(side >= 500 ? 60.0f : -60.0f, 30.0f * float(lift), 0.0f);
    GameFeedback::PlayAt(GetScene(), GameSounds::kMeleeHit,
                         (touched.transform.GetPosition() + GetTransform().GetPosition()) * 0.5f,
                         {.pitchJitterSemitones = kMeleeHitJitterSemitones});
    HitEnemy(touched.transform.GetPosition());
    enemy->HitPlayer(GetTransform().GetPosition());
}

void Player::HitEnemy(glm::vec3 enemyPosition)
{
    if (healthCount == 0 || isDead) {
        return;
    }
    isMoving = false;
    SetAnimation(kUnitPunch);
    --healthCount;
    GameFeedback::UnitStruck(GetScene(), GetObject(), GetTransform().GetPosition() + kStruckHeight);
    // The soldier steps towards the enemy; `target` keeps the bridge point for when the punch ends.
    agent->SetDestination(enemyPosition);
    if (healthCount == 0) {
        StartRoutine(KillPlayer());
    } else {
        ShrinkUnit(GetTransform());
        StartRoutine(PlayWalkAnimation());
    }
}

Routine Player::PlayWalkAnimation()
{
    co_await Wait(kPunchSeconds);
    StartWalk();
    isPunchPlaying = false;
}

Routine Player::KillPlayer()
{
    isDead = true;
    LeaveArmy();
    co_await Wait(kPunchSeconds);
    manager->CheckGameStatus();
    // The impulse of the latest melee contact anywhere, which need not be the one that killed us.
    ReplaceWithRagdoll(*manager, GetObject(), *bodyMesh, RagdollCarry{}, DataManager::force);
}

void Player::Hit(glm::vec3 pos, Object& bullet)
{
    if (manager->isGameOver) {
        return;
    }
    hittedArrow = &bullet;
    --healthCount;
    GameFeedback::UnitStruck(GetScene(), GetObject(), pos);
    SpawnBloodBurst(*bloodExplosionFX, pos);
    Object& drip = SpawnBloodDrip(*bloodDippingFX, GetObject(), pos);
    if (healthCount == 0) {
        LeaveArmy();
        manager->CheckGameStatus();
        const glm::vec3 impulse = kArrowImpulse * bullet.transform.Forward();
        ReplaceWithRagdoll(*manager, GetObject(), *bodyMesh, RagdollCarry{&drip, &bullet}, impulse);
    } else {
        ShrinkUnit(GetTransform());
    }
}

void Player::HitFireball()
{
    if (healthCount == 0 || isDead) {
        return;
    }
    --healthCount;
    GameFeedback::UnitStruck(GetScene(), GetObject(), GetTransform().GetPosition() + kStruckHeight);
    if (healthCount == 0) {
        isDead = true;
        LeaveArmy();
        manager->CheckGameStatus();
        // Drawn in this order: x, then y, then z.
        const int32_t i = Random::Range(-2, 2);
        const int32_t j = Random::Range(3, 6);
        const int32_t k = Random::Range(-2, 2);
        const glm::vec3 impulse = kFireballImpulseStep * glm::vec3(float(i), float(j), float(k));
        ReplaceWithRagdoll(*manager, GetObject(), *bodyMesh, RagdollCarry{}, impulse);
    } else {
        ShrinkUnit(GetTransform());
    }
}

void Player::SetAnimation(int32_t value) { animator->SetInteger(kUnitAnimationParameter, value); }

void Player::LeaveArmy() { std::erase(manager->players, Ref<Object>(&GetObject())); }

}  // namespace bf
