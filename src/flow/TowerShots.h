#pragma once
#include <cstdint>

namespace bf {

// What the towers of each side did in one scene: shots loosed or thrown, and those that cost a unit
// of the other side a health point (a fireball counts once however many units its blast catches).
// Nothing in the game reads it; it is there for the bot's report of how much the towers matter.
struct TowerShots {
    int32_t playerFired = 0;
    int32_t playerLanded = 0;
    int32_t enemyFired = 0;
    int32_t enemyLanded = 0;

    void Fired(bool playerSide) { ++(playerSide ? playerFired : enemyFired); }
    void Landed(bool playerSide) { ++(playerSide ? playerLanded : enemyLanded); }
};

}  // namespace bf
