#pragma once
#include "units/Enemy.h"
#include "units/Player.h"

namespace bf {

// The units' private steps, for tests that check one step on its own.
struct UnitsProbe {
    static void StartKillShooter(Enemy& e) { e.StartRoutine(e.KillShooter()); }
};

}  // namespace bf
