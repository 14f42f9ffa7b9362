/*
 * Counts a coin into the level's total as it starts, then passes its object to the controller
 * after a second's wait.
 */
#include "flow/Coin.h"

#include "flow/DataManager.h"
#include "flow/GameManager.h"
#include "platform/core/Scene.h"

namespace bf {

void Coin::Start()
{
    ++DataManager::coinsInLevel;
    StartRoutine(SelfDestroy());
}

Routine Coin::SelfDestroy()
{
    co_await Wait(kLieSeconds);
    Object* controller = GetScene().FindWithTag(GameManager::kTag);
    manager = controller ? controller->GetComponent<GameManager>() : nullptr;
    // Without a controller the routine ends with nothing handed over.
    if (GameManager* m = manager.Get()) {
        m->MoveCoinTowardsUI(GetObject());
    }
}

}  // namespace bf
