/*
 * Runs one tower shooter frame by frame. Update is the hub: it has CheckEnemyInTarget pick, keep
 * or drop the target, turns the shooter toward it, and then either fires or counts the reload. The
 * firing methods set isFired and zero shootTimer, and Update runs that timer up to shootDelay
 * before it allows the next shot. Start has to come first, as it finds the manager whose army
 * lists and game flags the other steps read.
 */
#include "towers/ShooterCore.h"

#include "flow/GameFeedback.h"
#include "flow/GameSounds.h"
#include "platform/core/Scene.h"
#include "platform/physics/RigidBody.h"
#include "platform/random/Random.h"
#include "towers/Bullet.h"
#include "towers/FireBall.h"
#include "towers/ShooterRules.h"

namespace bf {

void ShooterCore::Start()
{
    manager = GetScene().FindWithTag(GameManager::kTag)->GetComponent<GameManager>();
    if (side == SupporterType::Enemy && animator) {
        manager->enemyShooterFigures.push_back(animator);
    }
    Transform& ring = rangeCircle->transform;
    // The ring's width follows the authored range, while a vertical scale of 0 keeps it flat.
    ring.localScale = glm::vec3(range, 0.0f, range);
    ring.localPosition.y -= kRangeCircleDropUnits;
    StartRoutine(ChangeRangeCircleParent());
}

Routine ShooterCore::ChangeRangeCircleParent()
{
    co_await Wait(kRangeCircleDetachSeconds);
    // From here on the ring stays put while the shooter turns toward its targets.
    rangeCircle->transform.SetParent(nullptr, true);
}

void ShooterCore::Update()
{
    // The game-over branch below clears isActive, so the ready pose is set there once and later
    // frames stop here.
    if (!isActive) {
        return;
    }
    if (manager->isGameOver) {
        isActive = false;
        animator->SetInteger(kShooterPoseParameter, kShooterPoseReady);
        return;
    }
    // No timer runs before the march. Since isTargetFinding starts out true, the first check comes
    // on the first frame after it begins.
    if (!manager->isEnemyStartedMoving) {
        return;
    }
    if (isTargetFinding) {
        CheckEnemyInTarget();
    } else {
        // With frames of 0.25 s, a check on frame 0 is followed by 0.25 on frame 1 and 0.5 on
        // frame 2, which raises the flag, so the next check runs on frame 3.
        targetFindingTimer += GetScene().time.deltaTime;
        if (targetFindingTimer >= kTargetCheckSeconds) {
            isTargetFinding = true;  // the check itself runs on the next frame
        }
    }
    // Resolved anew each frame because the unit may be gone between two checks. Without a live
    // target the reload stands still as well.
    Object* aim = target.Get();
    if (state != ShooterState::Attacking || !aim) {
        return;
    }
    GetTransform().LookAt(aim->transform.GetPosition(), glm::vec3(0.0f, 1.0f, 0.0f));
    // A loaded shooter fires on the first frame it has a target, and the shot's own frame adds
    // nothing to the reload.
    if (!isFired) {
        switch (type) {
        case AttackerType::Wizard: ThrowFireBall(); break;
        case AttackerType::Archer: ShootArrow(); break;
        // These types turn toward the target but never set isFired, so they come back here each
        // frame.
        case AttackerType::Shooter:
        case AttackerType::Hitter: break;
        }
        return;
    }
    shootTimer += GetScene().time.deltaTime;
    if (shootTimer >= shootDelay) {
        // The shot itself waits for the next frame. With a shootDelay of 0.2 and frames of 0.1 s,
        // a shot on frame 0 is followed by one on frame 3.
        isFired = false;
        animator->SetInteger(kShooterPoseParameter, kShooterPoseReady);
    }
}

void ShooterCore::CheckEnemyInTarget()
{
    // Reset before any return, so that each outcome starts a full new interval.
    targetFindingTimer = 0.0f;
    isTargetFinding = false;
    const glm::vec3 own = GetTransform().GetPosition();
    if (Object* held = target.Get()) {
        // A held target is kept up to and including `range`; a check never trades it for a nearer one.
        if (glm::distance(held->transform.GetPosition(), own) > range) {
            // The search does not follow in the same call: a shooter that drops its target stays
            // idle until the next check.
            target = nullptr;
            state = ShooterState::Idle;
            animator->SetInteger(kShooterPoseParameter, kShooterPoseReady);
        }
        return;
    }
    const std::vector<Ref<Object>>& otherArmy = side == SupporterType::Player ? manager->enemies : manager->players;
    // Picking up is stricter than keeping: with a range of 5, a unit at exactly 5 is kept if
    // already held but not chosen afresh.
    if (Object* found = FirstUnitInRange(otherArmy, own, range)) {
        target = found;
        state = ShooterState::Attacking;
    }
}

void ShooterCore::ShootArrow()
{
    if (!target) {
        return;
    }
    animator->SetInteger(kShooterPoseParameter, kShooterPoseArrowShot);
    Object* arrow = GetScene().Instantiate(*bullet);
    // Parallel to the line to the target as the shooter faces it now; the arrow flies along its forward.
    arrow->transform.SetRotation(GetTransform().GetRotation());
    arrow->transform.SetPosition(arrowSpawnPos->transform.GetPosition());
    GameFeedback::PlayAt(GetScene(), GameSounds::kArrowLoose, arrow->transform.GetPosition(),
                         {.pitchJitterSemitones = 1.0f});
    // A player-side arrow keeps the template's side (0: it hurts enemies).
    if (side == SupporterType::Enemy) {
        arrow->GetComponent<Bullet>()->shooter = Bullet::kShooterEnemySide;
    }
    manager->towerShots.Fired(side == SupporterType::Player);
    shootTimer = 0.0f;
    isFired = true;
}

void ShooterCore::ThrowFireBall()
{
    Object* aim = target.Get();
    if (!aim) {
        return;
    }
    animator->SetInteger(kShooterPoseParameter, Random::Range(kShooterPoseFirstThrow, kShooterPoseLastThrow + 1));
    Object* ball = GetScene().Instantiate(*bullet);
    const glm::vec3 own = GetTransform().GetPosition();
    // Unlike an arrow, the ball starts at the shooter's own position; the spawn marker only gives
    // the throw its direction and part of its strength.
    ball->transform.SetPosition(own);
    GameFeedback::PlayAt(GetScene(), GameSounds::kFireballThrow, own, {.pitchJitterSemitones = 1.0f});
    const float distance = glm::distance(own, aim->transform.GetPosition());
    auto* fireBall = ball->GetComponent<FireBall>();
    fireBall->manager = manager;
    fireBall->supporterType = side;
    ball->GetComponent<RigidBody>()->AddForce(
        FireBallThrowForce(own, arrowSpawnPos->transform.GetPosition(), fireBallForce, distance), ForceMode::Force);
    manager->towerShots.Fired(side == SupporterType::Player);
    shootTimer = 0.0f;
    isFired = true;
}

void ShooterCore::Death()
{
    // Update turns and fires only while Attacking, so Idle holds both back.
    state = ShooterState::Idle;
    animator->SetInteger(kShooterPoseParameter, kShooterPoseDeath);
    manager->LevelFailed();
}

void ShooterCore::DrawCircle()
{
    // The marker count is not among the authored fields, so it is 100 unless code changes it.
    rangeCircle = BuildRangeRing(GetScene(), *ballPrefab, GetTransform().GetPosition(), range, numberOfPointsInCircle,
                                 rangeMaterial);
}

}  // namespace bf
