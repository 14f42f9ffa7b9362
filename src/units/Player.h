#pragma once
#include <cstdint>

#include <glm/glm.hpp>

#include "platform/anim/Animator.h"
#include "platform/core/Behaviour.h"
#include "platform/navigation/NavMeshAgent.h"

namespace bf {

class GameManager;

// One soldier of the player's army. It walks the bridge from the player's island to the enemy island
// on its navigation agent, punches the enemies its trigger touches (both sides lose a point), takes
// arrows and fireballs from the enemy's towers, and at zero health gives way to a ragdoll.
class Player final : public BehaviourOf<Player> {
public:
    static constexpr const char* kTypeName = "Player";
    static constexpr const char* kTag = "Player";

    static constexpr float kStuckSeconds = 4.0f;         // a point not reached by then is skipped
    static constexpr float kArrivalDistance = 0.3f;      // along z only
    static constexpr float kPunchSeconds = 0.4f;         // a punch, and a melee death before the swap
    static constexpr float kArrowImpulse = 150.0f;       // along the arrow's forward axis
    static constexpr float kFireballImpulseStep = 50.0f;
    static constexpr int32_t kMaxHealthCount = 100;  // bound of the authored value

    Ref<GameManager> manager;
    bool isMoving = false;
    float speed = 2.0f;  // not read: the agent's own speed governs
    Ref<Animator> animator;
    glm::vec3 target{0.0f};
    int32_t moveIndex = 0;  // into the controller's points
    bool isStopMoving = false;
    Ref<Object> hittedArrow;  // may be none
    Ref<Object> bodyMesh;
    Ref<NavMeshAgent> agent;
    Ref<Object> leftPos;
    Ref<Object> rightPos;
    bool isDead = false;
    bool isFinalTarget = false;
    float moveTime = 0.0f;  // seconds towards the current target
    int32_t healthCount = 1;
    bool isPunchPlaying = false;
    Ref<Object> bloodExplosionFX;  // template
    Ref<Object> bloodDippingFX;    // template

    void Fields(FieldVisitor& v) override
    {
        v("speed", speed);
        v("hittedArrow", hittedArrow);
        v("bodyMesh", bodyMesh);
        v("leftPos", leftPos);
        v("rightPos", rightPos);
        v("isDead", isDead);
        v("healthCount", healthCount);
        v.Template("bloodExplosionFX", bloodExplosionFX);
        v.Template("bloodDippingFX", bloodDippingFX);
    }

    void Start() override;
    void Update() override;
    void OnTriggerEnter(Collider& other) override;

    void MovePlayer();
    void StopWalk();
    void StartWalk();
    // Melee: `enemyPosition` is where the touched enemy stands.
    void HitEnemy(glm::vec3 enemyPosition);
    // An arrow: `pos` is the hit point, `bullet` the arrow's object, which stays stuck in this soldier.
    void Hit(glm::vec3 pos, Object& bullet);
    void HitFireball();

private:
    friend struct UnitsProbe;  // tests reach the private steps through this

    void FindNextTargetPoint();
    Routine MoveTowardsIsland();
    Routine PlayWalkAnimation();
    Routine KillPlayer();
    void SetAnimation(int32_t value);
    void LeaveArmy();
};

}  // namespace bf
