#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/Behaviour.h"

namespace bf {

class GameManager;

// On the player's island of each level: where the soldiers stand.
class PlayerIsland final : public BehaviourOf<PlayerIsland> {
public:
    static constexpr const char* kTypeName = "PlayerIsland";
    static constexpr const char* kTag = "PlayerIsland";

    std::vector<Ref<Object>> soldierSpawnPos;  // in order
    Ref<GameManager> manager;                  // found before the island's first frame
    int32_t spawnPosIndex = -1;                // the spawn position used last

    void Fields(FieldVisitor& v) override
    {
        v("soldierSpawnPos", soldierSpawnPos);
        v("spawnPosIndex", spawnPosIndex);
    }

    void Start() override;

    // Positions 0, 1, 2 ... in order, each scattered by up to 2 units; after the last, one soldier goes
    // exactly onto a random position and the next ones continue, scattered, after it. Returns the
    // soldiers made.
    std::vector<Object*> SpawnSoldiers(int32_t count);

    static constexpr float kScatterWorldUnits = 2.0f;  // on x and z
};

}  // namespace bf
