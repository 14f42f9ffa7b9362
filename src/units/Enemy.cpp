#include "units/Enemy.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "flow/DataManager.h"
#include "flow/GameFeedback.h"
#include "flow/GameManager.h"
#include "platform/core/Scene.h"
#include "platform/log/Log.h"
#include "platform/random/Random.h"
#include "units/Killable.h"
#include "units/RagdollSwap.h"
#include "units/UnitBody.h"

namespace bf {

namespace {
const glm::vec3 kStruckHeight(0.0f, 0.9f, 0.0f);  // where a body blow or a blast lands
}  // namespace

void Enemy::Start()
{
    Object* managerObject = GetScene().FindWithTag(GameManager::kTag);
    manager = managerObject->GetComponent<GameManager>();
    agent = GetObject().GetComponent<NavMeshAgent>();
    animator = GetObject().GetComponentInChildren<Animator>();
    ShowHealth();
    if (healthCount >= 2) {
        GrowUnit(GetTransform());
    }
}

void Enemy::Update()
{
    if (isMoving) {
        moveTime += GetScene().time.deltaTime;
        if (moveTime > kStuckSeconds && !isFinalTarget) {
            Log::Debug("Struck the players...");
            FindNextTargetPoint();
            return;  // the loss test waits for the next frame too
        }
        if (std::abs(GetTransform().GetPosition().z - target.z) < kArrivalDistance) {
            if (isFinalTarget) {
                StopWalk();
            } else {
                FindNextTargetPoint();
            }
        }
    }
    // Tested before the march as well: an enemy authored next to the player island loses the level
    // as soon as the island is known.
    if (Object* island = manager->playerIsland.Get(); island && !manager->isGameOver &&
                                                      glm::distance(GetTransform().GetPosition(),
                                                                    island->transform.GetPosition()) < kLossDistance) {
        manager->LevelFailed();
    }
}

void Enemy::MoveEnemy()
{
    // moveIndex starts at 0, so the point at the enemy's own bridge head is skipped.
    FindNextTargetPoint();
    isMoving = true;
    SetAnimation(kUnitWalk);
}

void Enemy::FindNextTargetPoint()
{
    moveTime = 0.0f;
    ++moveIndex;
    if (moveIndex >= int32_t(manager->points.size())) {
        StartRoutine(MoveTowardsPlayer());
        return;
    }
    target = manager->points[size_t(moveIndex)];
    agent->SetDestination(target);
}

Routine Enemy::MoveTowardsPlayer()
{
    const glm::vec3 island = manager->playerIsland->transform.GetPosition();
    target = glm::vec3(island.x, GetTransform().GetPosition().y, island.z);
    isFinalTarget = true;
    agent->SetDestination(target);
    co_await Wait(kFinalApproachSeconds);
    // An enemy killed during the wait does not lose the level. Its object may still be here for the
    // rest of the frame in which an arrow or a fireball killed it, so ask whether it is on its way out.
    if (!manager->isGameOver && !GetObject().IsDestroyed()) {
        manager->LevelFailed();
    }
}

void Enemy::ChangeTargetToShooter()
{
    // The agent keeps its destination; only the arrival test now measures against the shooter's z.
    isAttackerInTarget = true;
    target = attacker->transform.GetPosition();
    GetTransform().LookAt(target);
}

Routine Enemy::KillShooter()
{
    co_await Wait(kShooterKillSeconds);
    // The shooter's death loses the level.
    attacker->GetComponent<Killable>()->Death();
}

void Enemy::StopWalk()
{
    Log::Debug("Stop Walking....");
    isMoving = false;
    SetAnimation(kUnitStand);
    agent->Stop();
    isTargetReached = true;
}

void Enemy::StartWalk()
{
    // A stopped agent stays stopped: nothing here gives it a destination again.
    isMoving = true;
    SetAnimation(kUnitWalk);
}

void Enemy::HitPlayer(glm::vec3 playerPosition)
{
    if (healthCount == 0 || isDead) {
        return;
    }
    isMoving = false;
    SetAnimation(kUnitPunch);
    --healthCount;
    GameFeedback::UnitStruck(GetScene(), GetObject(), GetTransform().GetPosition() + kStruckHeight);
    // The label keeps its value: only arrows refresh it.
    if (healthCount == 0) {
        agent->SetDestination(playerPosition);
        StartRoutine(KillEnemy());
    } else {
        ShrinkUnit(GetTransform());
        StartRoutine(PlayWalkAnimation());
    }
}

Routine Enemy::PlayWalkAnimation()
{
    co_await Wait(kPunchSeconds);
    isMoving = true;
    SetAnimation(kUnitWalk);
}

Routine Enemy::KillEnemy()
{
    isDead = true;
    // Out of the list now, but the win check only after the wait: the controller's own per-frame
    // check may win the level first while soldiers remain.
    LeaveArmy();
    co_await Wait(kPunchSeconds);
    manager->CheckGameStatus();
    RagdollCarry carry;
    carry.arrow = hittedArrow.Get();
    ReplaceWithRagdoll(*manager, GetObject(), *bodyMesh, carry, DataManager::force, coinsToGenerate);
}

void Enemy::Hit(glm::vec3 pos, Object& bullet)
{
    if (manager->isGameOver) {
        return;
    }
    hittedArrow = &bullet;
    --healthCount;
    GameFeedback::UnitStruck(GetScene(), GetObject(), pos);
    ShowHealth();
    SpawnBloodBurst(*bloodExplosionFX, pos);
    Object& drip = SpawnBloodDrip(*bloodDippingFX, GetObject(), pos);
    if (healthCount == 1) {
        txtHealthCount->color = kWoundedLabelColor;
        ShrinkUnit(GetTransform());
    } else if (healthCount == 0) {
        LeaveArmy();
        manager->CheckGameStatus();
        const glm::vec3 impulse = kArrowImpulse * bullet.transform.Forward();
        ReplaceWithRagdoll(*manager, GetObject(), *bodyMesh, RagdollCarry{&drip, &bullet}, impulse, coinsToGenerate);
    } else {
        ShrinkUnit(GetTransform());
    }
}

void Enemy::HitFireball()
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
        RagdollCarry carry;
        carry.arrow = hittedArrow.Get();
        ReplaceWithRagdoll(*manager, GetObject(), *bodyMesh, carry, impulse, coinsToGenerate);
    } else {
        ShrinkUnit(GetTransform());
    }
}

void Enemy::SetAnimation(int32_t value) { animator->SetInteger(kUnitAnimationParameter, value); }

void Enemy::LeaveArmy() { std::erase(manager->enemies, Ref<Object>(&GetObject())); }

void Enemy::ShowHealth() { txtHealthCount->text = std::to_string(healthCount); }

}  // namespace bf
