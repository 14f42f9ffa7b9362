#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "platform/core/Behaviour.h"
#include "towers/SupporterType.h"

namespace bf {

// An arrow or a shell: flies straight along its forward axis and makes one contact with a unit. An
// arrow sticks into the unit it touches and hurts it if the unit belongs to the other side; a shell
// flies on. Missed shots destroy themselves after `lifeTime`.
class Bullet final : public BehaviourOf<Bullet> {
public:
    static constexpr const char* kTypeName = "Bullet";
    static constexpr int32_t kShooterPlayerSide = 0;  // hurts enemies
    static constexpr int32_t kShooterEnemySide = 1;   // hurts soldiers

    enum class BulletType : int32_t {
        Arrow = 0,
        PistolShell = 1,
    };

    float speed = 5.0f;  // world units per second
    BulletType bulletType = BulletType::Arrow;
    float lifeTime = 3.0f;  // seconds
    int32_t shooter = kShooterPlayerSide;
    bool isHit = false;

    void Fields(FieldVisitor& v) override
    {
        v("speed", speed);
        v("bulletType", bulletType);
        v("lifeTime", lifeTime);
        v("shooter", shooter);
    }

    void Start() override;
    void Update() override;
    void OnTriggerEnter(Collider& other) override;

private:
    Routine SelfDestroy();
    void CountLanded(SupporterType side);
    bool IsStuck() const { return isHit && bulletType == BulletType::Arrow; }
};

template <>
struct EnumTraits<Bullet::BulletType> {
    static std::span<const EnumEntry> Entries()
    {
        static constexpr std::array<EnumEntry, 2> kEntries{{
            {"Arrow", int32_t(Bullet::BulletType::Arrow)},
            {"PistolShell", int32_t(Bullet::BulletType::PistolShell)},
        }};
        return kEntries;
    }
};

}  // namespace bf
