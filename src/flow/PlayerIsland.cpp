/*
 * Places new soldiers on the island's spawn positions and turns them towards the enemy island. The
 * manager supplies the prefab and is looked up in Start, or by the first spawn if that comes
 * sooner. The position index outlives each call, so a later batch carries on from where the last
 * one stopped.
 */
#include "flow/PlayerIsland.h"

#include "flow/GameManager.h"
#include "platform/core/Scene.h"
#include "platform/random/Random.h"

namespace bf {
namespace {

GameManager* FindManager(const Scene& scene)
{
    Object* object = scene.FindWithTag(GameManager::kTag);
    return object ? object->GetComponent<GameManager>() : nullptr;
}

}  // namespace

void PlayerIsland::Start() { manager = FindManager(GetScene()); }

std::vector<Object*> PlayerIsland::SpawnSoldiers(int32_t count)
{
    std::vector<Object*> made;
    if (count <= 0) {
        return made;
    }
    if (!manager) {
        // An upgrade bought in the island's first frame comes before its Start.
        manager = FindManager(GetScene());
    }
    const int32_t positions = int32_t(soldierSpawnPos.size());
    for (int32_t i = 0; i < count; ++i) {
        glm::vec3 position;
        // With 3 positions the index runs from -1 through 0, 1 and 2. The fourth soldier then
        // draws at random: after a 0 the next two take 1 and 2, while after a 2 the next one draws
        // again.
        if (spawnPosIndex < positions - 1) {
            ++spawnPosIndex;
            position = soldierSpawnPos[spawnPosIndex]->transform.GetPosition();
            // The draw order (x, then z) is part of the seeded run.
            position.x = Random::Range(position.x - kScatterWorldUnits, position.x + kScatterWorldUnits);
            position.z = Random::Range(position.z - kScatterWorldUnits, position.z + kScatterWorldUnits);
        } else {
            spawnPosIndex = Random::Range(0, positions);
            position = soldierSpawnPos[spawnPosIndex]->transform.GetPosition();
        }
        Object* soldier = GetScene().Instantiate(*manager->soldierPrefab);
        soldier->transform.SetPosition(position);
        if (Object* enemyIsland = manager->enemyIsland.Get()) {
            soldier->transform.LookAt(enemyIsland->transform.GetPosition(), glm::vec3(0.0f, 1.0f, 0.0f));
        }
        made.push_back(soldier);
    }
    return made;
}

}  // namespace bf
