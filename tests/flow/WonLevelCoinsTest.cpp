#include <gtest/gtest.h>

#include "flow/DataManager.h"
#include "flow/FlowTestSupport.h"
#include "units/Enemy.h"

namespace bf {
namespace {

using namespace flowtest;

// A whole level played headless on the armies' fixture (two enemies on the enemy island at z +12, the
// soldiers on the player island at z -12): a bridge drawn straight across, the march, the fight.
TEST(WonLevelCoins, TheStoredBalanceRisesByExactlyTheCoinsOfTheKilledEnemies)
{
    SceneTestContext ctx("units/armies.json");
    ctx.Simulate(2.1f);  // past the switch to the gameplay camera
    GameManager& m = ctx.Manager();
    int32_t dropped = 0;
    const auto enemies = ctx.GetScene().FindAllWithTag("Enemy");
    ASSERT_FALSE(enemies.empty());
    for (const auto& e : enemies) {
        dropped += e->GetComponent<Enemy>()->coinsToGenerate;
    }
    ASSERT_GT(dropped, 0);
    const int32_t before = DataManager::coinInHand;
    ASSERT_EQ(ctx.Stored("CoinInHand"), before);

    std::vector<glm::vec3> path;
    for (float z = -10.0f; z <= 10.01f; z += 1.5f) {
        path.push_back({0.0f, 1.0f, z});
    }
    ctx.DrawStroke(path, 13);
    ASSERT_TRUE(m.isEnemyStartedMoving) << "the drawing did not start the march";
    ASSERT_TRUE(ctx.StepUntil([&] { return m.isGameOver; }, 40.0f));
    ASSERT_FALSE(DataManager::isLevelRestarting) << "the level was lost";

    // The last coins arrive 1.5 s after the last enemy fell.
    ASSERT_TRUE(ctx.StepUntil([&] { return DataManager::coinsInLevel == 0 && DataManager::coinInHand > before; }, 5.0f));
    ctx.Simulate(2.0f);
    EXPECT_EQ(DataManager::coinInHand, before + dropped);
    EXPECT_EQ(ctx.Stored("CoinInHand"), before + dropped);
    EXPECT_EQ(m.txtCoinInHand->text, std::to_string(before + dropped));
}

}  // namespace
}  // namespace bf
