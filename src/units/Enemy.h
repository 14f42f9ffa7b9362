#pragma once
#include <cstdint>

#include <glm/glm.hpp>

#include "platform/anim/Animator.h"
#include "platform/core/Behaviour.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/ui/Text.h"

namespace bf {

class GameManager;

// One enemy soldier: the soldier's near-twin walking the bridge the other way. It shows its health on
// a label, takes melee damage only from the soldier's side, drops coins when it dies, and loses the
// level for the player when it gets across.
class Enemy final : public BehaviourOf<Enemy> {
public:
    static constexpr const char* kTypeName = "Enemy";
    static constexpr const char* kTag = "Enemy";

    static constexpr float kStuckSeconds = 4.0f;          // a point not reached by then is skipped
    static constexpr float kArrivalDistance = 0.3f;       // along z only
    static constexpr float kPunchSeconds = 0.4f;          // a punch, and a melee death before the swap
    static constexpr float kFinalApproachSeconds = 1.0f;  // from the last point to the loss
    static constexpr float kLossDistance = 3.0f;          // from the player island's position, 3D
    static constexpr float kShooterKillSeconds = 0.75f;
    static constexpr float kArrowImpulse = 150.0f;        // along the arrow's forward axis
    static constexpr float kFireballImpulseStep = 50.0f;
    static constexpr glm::vec4 kWoundedLabelColor{1.0f, 0.0f, 0.0f, 1.0f};
    // Bounds of the authored values: beyond them a level costs more than a phone has, or never ends.
    static constexpr int32_t kMaxCoinsToGenerate = 100;
    static constexpr int32_t kMaxHealthCount = 100;
    static constexpr int32_t kMaxPerLevel = 100;
    static constexpr int32_t kMaxCoinsPerLevel = 1000;

    int32_t coinsToGenerate = 5;
    Ref<GameManager> manager;
    bool isMoving = false;
    float speed = 2.0f;  // not read: the agent's own speed governs
    Ref<Object> player;  // not used
    Ref<Animator> animator;
    glm::vec3 target{0.0f};
    int32_t moveIndex = 0;  // into the controller's points
    bool isTargetReached = false;
    int32_t healthCount = 2;
    Ref<Text> txtHealthCount;
    Ref<Object> bloodExplosionFX;  // template
    Ref<Object> bloodDippingFX;    // template
    bool isStopMoving = false;
    Ref<Object> melee;        // not read
    Ref<Object> hittedArrow;  // may be none
    Ref<Object> bodyMesh;
    Ref<NavMeshAgent> agent;
    bool isDead = false;
    bool isAttackerInTarget = false;
    bool isFinalTarget = false;
    float moveTime = 0.0f;  // seconds towards the current target
    Ref<Object> attacker;   // a player-side shooter; nothing in play assigns it

    void Fields(FieldVisitor& v) override
    {
        v("coinsToGenerate", coinsToGenerate);
        v("speed", speed);
        v("healthCount", healthCount);
        v("txtHealthCount", txtHealthCount);
        v.Template("bloodExplosionFX", bloodExplosionFX);
        v.Template("bloodDippingFX", bloodDippingFX);
        v("melee", melee);
        v("hittedArrow", hittedArrow);
        v("bodyMesh", bodyMesh);
        v("isDead", isDead);
    }

    void Start() override;
    void Update() override;

    void MoveEnemy();
    void ChangeTargetToShooter();
    void StopWalk();
    void StartWalk();
    // Melee, from the soldier's contact: `playerPosition` is where that soldier stands.
    void HitPlayer(glm::vec3 playerPosition);
    // An arrow: `pos` is the hit point, `bullet` the arrow's object, which stays stuck in this enemy.
    void Hit(glm::vec3 pos, Object& bullet);
    void HitFireball();

private:
    friend struct UnitsProbe;  // tests reach the private steps through this

    void FindNextTargetPoint();
    Routine MoveTowardsPlayer();
    Routine KillShooter();
    Routine PlayWalkAnimation();
    Routine KillEnemy();
    void SetAnimation(int32_t value);
    void LeaveArmy();
    void ShowHealth();
};

}  // namespace bf
