#pragma once
#include "towers/ShooterCore.h"
#include "units/Killable.h"

namespace bf {

// A player-side shooter on a tower: it aims at the enemies, and its arrows and fireballs hurt them.
class Attacker final : public ComponentOf<Attacker, ShooterCore>, public Killable {
public:
    static constexpr const char* kTypeName = "Attacker";

    float aimTimer = 0.0f;  // no operation reads or writes it
    bool isAimAnimPlaying = false;  // no operation reads or writes it

    Attacker() : ComponentOf(SupporterType::Player) {}

    // An enemy that reaches it kills it (units/Killable.h).
    void Death() override { ShooterCore::Death(); }
};

}  // namespace bf
