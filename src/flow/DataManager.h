#pragma once
#include <array>
#include <cstdint>

#include <glm/glm.hpp>

namespace bf {

// Game state that outlives a scene: the level counter, the attempt, coins, the army level and a few
// values passed between scene objects. Static fields only; every part reads and writes them directly.
class DataManager {
public:
    DataManager() {}

    static inline bool isDrawComplete = false;
    static inline glm::vec3 force{1.0f, 1.0f, 1.0f};  // impulse for the next melee ragdoll
    static inline int32_t activeLevel = 0;
    static inline bool isLevelRestarting = false;
    static inline int32_t attempt = 1;
    static inline int32_t coinInHand = 10;
    static inline int32_t coinsInLevel = 0;
    static inline int32_t armyLevel = 0;  // 0 to kMaxArmyLevel
    static constexpr std::array<int32_t, 10> armyLevelUpgradePrice{5, 50, 150, 300, 450, 600, 800, 1100, 1400, 1750};
    static constexpr std::array<int32_t, 10> soldiersInArmyLevel{5, 7, 10, 12, 15, 17, 20, 23, 25, 30};
    static inline int32_t level = 0;

    static constexpr int32_t kMaxArmyLevel = int32_t(soldiersInArmyLevel.size()) - 1;
    // The ranges stored values are brought into on load, and at which the counters stop: the level
    // label shows level + 1, which must still be a 32-bit number.
    static constexpr int32_t kMaxLevel = 2147483646;
    static constexpr int32_t kMaxCoinInHand = 2147483647;

    // Back to the values of a fresh process (tests start each scenario from here).
    static void ResetForNewProcess();
};

}  // namespace bf
