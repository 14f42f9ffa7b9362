#pragma once
#include <cstdint>
#include <memory>

#include "flow/GameManager.h"
#include "platform/anim/Animator.h"
#include "platform/core/Behaviour.h"
#include "platform/render/Material.h"
#include "towers/AttackerType.h"
#include "towers/SupporterType.h"

namespace bf {

// A shooter on a tower, of either side: from the start of the enemy march until the level ends it
// takes the first unit of the other side that comes within range, faces it and fires arrows or
// fireballs at a fixed rhythm. Attacker and EnemyAttacker are this core with their side; they differ
// only in which army they aim at and which army their projectiles hurt.
class ShooterCore : public Behaviour {
public:
    enum class ShooterState : int32_t {
        Attacking = 0,
        Idle = 1,
        Aiming = 2,  // never entered
    };

    Ref<Object> rangeCircle;  // authored as a child; detached 0.5 s after start
    Ref<Object> bullet;  // template: an arrow for archers, a fireball for wizards
    float range = 5.0f;  // world units, straight-line 3D; also the ring's horizontal scale
    Ref<Object> target;  // may be none
    Ref<GameManager> manager;
    ShooterState state = ShooterState::Idle;
    Ref<Object> arrowSpawnPos;  // child of the shooter, so it turns with it
    Ref<Animator> animator;
    AttackerType type = AttackerType::Archer;
    Ref<Object> bodyMesh;  // no operation reads it
    Ref<Object> ballPrefab;  // template of one marker of the procedural ring
    int32_t numberOfPointsInCircle = 100;
    std::shared_ptr<Material> rangeMaterial;
    float shootDelay = 0.2f;  // seconds
    float shootTimer = 0.0f;
    float targetFindingTimer = 0.0f;
    bool isTargetFinding = true;
    bool isActive = true;
    bool isFired = false;
    float fireBallForce = 100.0f;  // strength factor of fireball throws

    void Fields(FieldVisitor& v) override
    {
        v("rangeCircle", rangeCircle);
        v.Template("bullet", bullet);
        v("range", range);
        v("arrowSpawnPos", arrowSpawnPos);
        v("animator", animator);
        // Authored under the "type" key, which is why content names these classes with "component".
        v("type", type);
        v("bodyMesh", bodyMesh);
        v.Template("ballPrefab", ballPrefab);
        v("rangeMaterial", rangeMaterial);
        v("shootDelay", shootDelay);
        v("fireBallForce", fireBallForce);
    }

    void Start() override;
    void Update() override;

    // Plays the death pose and fails the level.
    void Death();
    // A content tool for level designers (bound to the control action "<class>.DrawCircle"): builds a
    // ring of `ballPrefab` markers in place of the authored one. Play never calls it.
    void DrawCircle();

    // The army this shooter belongs to; it aims at the other one.
    SupporterType Side() const { return side; }

protected:
    explicit ShooterCore(SupporterType side) : side(side) {}

private:
    void CheckEnemyInTarget();
    void ShootArrow();
    void ThrowFireBall();
    Routine ChangeRangeCircleParent();

    SupporterType side;
};

}  // namespace bf
