#pragma once
#include "platform/core/Behaviour.h"

namespace bf {

class GameManager;

// On a dropped coin: it counts itself in the level's coins in flight, lies for a second, then hands
// itself to the controller for the flight to the coin counter.
class Coin final : public BehaviourOf<Coin> {
public:
    static constexpr const char* kTypeName = "Coin";
    static constexpr float kLieSeconds = 1.0f;

    Ref<GameManager> manager;  // looked up when the wait ends
    bool isCredited = false;   // counted early, as the scene was left before its flight ended

    void Start() override;

private:
    Routine SelfDestroy();
};

}  // namespace bf
