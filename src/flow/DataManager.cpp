/*
 * Puts the shared state back to the same values as the header's field initialisers.
 */
#include "flow/DataManager.h"

namespace bf {

void DataManager::ResetForNewProcess()
{
    isDrawComplete = false;
    force = glm::vec3(1.0f);
    activeLevel = 0;
    isLevelRestarting = false;
    attempt = 1;
    coinInHand = 10;
    coinsInLevel = 0;
    armyLevel = 0;
    level = 0;
}

}  // namespace bf
