#pragma once
#include <vector>

#include "flow/GameManager.h"
#include "platform/core/Behaviour.h"
#include "towers/SupporterType.h"

namespace bf {

// A thrown fireball: physics carries it; when it touches the drawing area it shows its side's
// explosion and range effects and costs every unit of the other side within `range` one health point.
// One that misses the drawing area (thrown past it, or over an island) destroys itself after
// `lifeTime`, as a missed arrow does, rather than fall for the rest of the level.
class FireBall final : public BehaviourOf<FireBall> {
public:
    static constexpr const char* kTypeName = "FireBall";

    SupporterType supporterType = SupporterType::Player;
    Ref<GameManager> manager;  // set by the thrower
    Ref<Object> explosionVFXPlayer;  // template
    Ref<Object> rangeVFXPlayer;  // template
    Ref<Object> explosionVFXEnemy;  // template
    Ref<Object> rangeVFXEnemy;  // template
    std::vector<Ref<Object>> movingBallFX;  // flight effects: 0 player side, 1 enemy side
    float range = 2.0f;  // blast radius, measured in x and z only
    float lifeTime = 4.0f;  // seconds
    static constexpr float kMaxLifeSeconds = 60.0f;

    void Fields(FieldVisitor& v) override
    {
        v("supporterType", supporterType);
        v("manager", manager);
        v.Template("explosionVFXPlayer", explosionVFXPlayer);
        v.Template("rangeVFXPlayer", rangeVFXPlayer);
        v.Template("explosionVFXEnemy", explosionVFXEnemy);
        v.Template("rangeVFXEnemy", rangeVFXEnemy);
        v("movingBallFX", movingBallFX);
        v("range", range);
        v("lifeTime", lifeTime);
    }

    void Start() override;
    void OnTriggerEnter(Collider& other) override;

private:
    void CheckAndDamage();
    Routine SelfDestroy();
};

}  // namespace bf
