#pragma once
#include "towers/ShooterCore.h"

namespace bf {

// An enemy-side shooter on a tower: it aims at the soldiers, and its arrows and fireballs hurt them.
// Kept a class of its own, as content names the two sides apart. Nothing in play calls its Death.
class EnemyAttacker final : public ComponentOf<EnemyAttacker, ShooterCore> {
public:
    static constexpr const char* kTypeName = "EnemyAttacker";

    EnemyAttacker() : ComponentOf(SupporterType::Enemy) {}
};

}  // namespace bf
