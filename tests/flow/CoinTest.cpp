/*
 * Follows a coin from its drop in the world, through its flight as a canvas image, to the balance
 * in hand and the stored value. The tests call UpdateCoin on a running scene, step frames, and
 * read the outcome from DataManager's shared counters and from two helpers that search the scene
 * for coins lying about and for images in flight. A coin counts towards the balance only when its
 * image arrives, so the frames stepped between drop and check matter.
 */
#include <gtest/gtest.h>

#include "flow/Coin.h"
#include "flow/DataManager.h"
#include "flow/FlowTestSupport.h"
#include "platform/physics/RigidBody.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace bf {
namespace {

using namespace flowtest;

// Templates are passed over, so a coin prefab among the scene's objects is not taken for a drop.
// The refs returned turn empty once their object is gone.
std::vector<Ref<Object>> DroppedCoins(Scene& scene)
{
    std::vector<Ref<Object>> coins;
    for (const auto& o : scene.Objects()) {
        if (o->GetComponent<Coin>() && !o->IsTemplate()) {
            coins.push_back(o.get());
        }
    }
    return coins;
}

size_t FlyingImages(Scene& scene)
{
    size_t n = 0;
    for (const auto& o : scene.Objects()) {
        // Images are known by name alone. One already marked destroyed may still be in the object
        // list, so it is passed over as well.
        n += (o->name == "CoinUI" && !o->IsTemplate() && !o->IsDestroyed()) ? 1 : 0;
    }
    return n;
}

TEST(Coins, ADropOfNoneOrFewerCreatesNoCoins)
{
    SceneTestContext ctx(kThreeLevels);
    ctx.Simulate(0.5f);
    for (int count : {0, -1, -7}) {
        ctx.Manager().UpdateCoin(glm::vec3(1.0f, 2.0f, 3.0f), count);
        ctx.Step();
        EXPECT_TRUE(DroppedCoins(ctx.GetScene()).empty()) << count;
        EXPECT_EQ(DataManager::coinsInLevel, 0) << count;
    }
}

TEST(Coins, ThreeCoinsKeepTheDropHeightAndWalkAtMostOneFromTheOneBefore)
{
    for (uint64_t seed = 1; seed <= 5; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        SceneTestContext ctx(kThreeLevels, With().Seed(seed));
        ctx.Simulate(0.5f);
        GameManager& m = ctx.Manager();
        const glm::vec3 drop(4.0f, 3.5f, -2.0f);
        m.UpdateCoin(drop, 3);
        // Read before any further step, while the coins still have the position they were created
        // at; a frame of physics would spoil the exact height comparison.
        const auto coins = DroppedCoins(ctx.GetScene());
        ASSERT_EQ(coins.size(), 3u);
        // The walk is measured from coin to coin, not from the drop: with the drop at x = 4 the
        // first may lie in 3 to 5, the second in 2 to 6 and the third in 1 to 7.
        glm::vec3 previous = drop;
        for (const auto& coin : coins) {
            const glm::vec3 p = coin->transform.GetPosition();
            EXPECT_EQ(p.y, drop.y);
            EXPECT_LE(std::abs(p.x - previous.x), 1.0f);
            EXPECT_LE(std::abs(p.z - previous.z), 1.0f);
            EXPECT_NE(p, previous);
            EXPECT_EQ(coin->transform.GetParent(), m.canvas.Get()) << "a dropped coin lives under the canvas";
            previous = p;
        }
        // Each coin got its one push upwards: after a step it rises, where gravity alone would pull
        // it down.
        ctx.Step();
        for (const auto& coin : coins) {
            EXPECT_GT(coin->GetComponent<RigidBody>()->GetVelocity().y, 0.0f);
        }
        EXPECT_EQ(DataManager::coinsInLevel, 3);
    }
}

TEST(Coins, EachArrivalAddsOneAndIsStoredAtOnce)
{
    SceneTestContext ctx(kThreeLevels);
    ctx.Simulate(0.5f);
    GameManager& m = ctx.Manager();
    // Three drops a few frames apart, so that each arrival has a frame of its own.
    const double droppedAt = ctx.Time();
    for (int i = 0; i < 3; ++i) {
        m.UpdateCoin(m.playerIsland->transform.GetPosition() + glm::vec3(0.0f, 3.0f, 0.0f), 1);
        ctx.Step(4);
    }

    // The balance a fresh context starts with; three arrivals take it to the 13 checked at the
    // end.
    int32_t seen = 10;
    std::vector<double> arrivals;
    bool sawFlight = false;
    while (ctx.Time() < droppedAt + 2.5) {
        ctx.Step();
        sawFlight = sawFlight || FlyingImages(ctx.GetScene()) > 0;
        const int32_t now = DataManager::coinInHand;
        ASSERT_LE(now - seen, 1) << "two coins counted in one frame";
        if (now != seen) {
            ASSERT_EQ(now, seen + 1);
            arrivals.push_back(ctx.Time() - droppedAt);
            EXPECT_EQ(ctx.Stored("CoinInHand"), now) << "stored the moment it arrived";
            EXPECT_EQ(m.txtCoinInHand->text, std::to_string(now));
            seen = now;
        }
    }
    EXPECT_TRUE(sawFlight);
    ASSERT_EQ(arrivals.size(), 3u);
    // Coin i was dropped 4 * i frames after the first, so that delay is taken off: coin 2 is due
    // about 1.5 s plus 8 frames after droppedAt.
    for (size_t i = 0; i < arrivals.size(); ++i) {
        // 1 s lying in the world (from the frame after the drop), then 0.5 s of flight.
        EXPECT_NEAR(arrivals[i] - 4.0 * ctx.Dt() * double(i), 1.5, 3.0 * ctx.Dt()) << "coin " << i;
    }
    EXPECT_EQ(DataManager::coinInHand, 13);
    EXPECT_EQ(DataManager::coinsInLevel, 0);
    EXPECT_TRUE(DroppedCoins(ctx.GetScene()).empty());
    EXPECT_EQ(FlyingImages(ctx.GetScene()), 0u);
}

TEST(Coins, CoinsInFlightCannotBeSpent)
{
    TempDataDir dir;
    // One short of the 50 the first upgrade takes, so the single coin dropped below decides
    // whether the purchase goes through.
    dir.Store({{"CoinInHand", 49}});
    SceneTestContext ctx(kThreeLevels, With().Data(dir.Path()));
    ctx.Simulate(0.5f);
    GameManager& m = ctx.Manager();
    m.UpdateCoin(glm::vec3(0.0f, 3.0f, -12.0f), 1);
    ASSERT_TRUE(ctx.StepUntil([&] { return FlyingImages(ctx.GetScene()) > 0; }, 2.0f));
    m.UpgradeArmy();
    EXPECT_EQ(DataManager::armyLevel, 0) << "bought with a coin still in flight";
    EXPECT_EQ(DataManager::coinInHand, 49);

    ASSERT_TRUE(ctx.StepUntil([&] { return DataManager::coinInHand == 50; }, 1.0f));
    // Grey was set at the start, while the balance was short, and nothing takes it back.
    EXPECT_EQ(m.btnBuy->GetComponent<Image>()->color, glm::vec4(0.5f, 0.5f, 0.5f, 1.0f));
    m.UpgradeArmy();
    EXPECT_EQ(DataManager::armyLevel, 1);
    EXPECT_EQ(DataManager::coinInHand, 0);
}

TEST(Coins, ACoinFliesFromWhereTheMainCameraSawItToTheCounter)
{
    SceneTestContext ctx(kThreeLevels);
    ctx.Simulate(0.5f);
    GameManager& m = ctx.Manager();
    m.UpdateCoin(glm::vec3(0.0f, 3.0f, -12.0f), 1);
    // A Ref and not a raw pointer, since the coin is destroyed along the way and the wait below
    // must notice that before reading its position.
    const Ref<Object> coin = DroppedCoins(ctx.GetScene()).front();
    glm::vec3 lastWorld(0.0f);
    Object* image = nullptr;
    ASSERT_TRUE(ctx.StepUntil(
        [&] {
            if (coin) {
                lastWorld = coin->transform.GetPosition();
            }
            for (const auto& o : ctx.GetScene().Objects()) {
                if (o->name == "CoinUI" && !o->IsTemplate()) {
                    image = o.get();
                }
            }
            return image != nullptr;
        },
        2.0f));
    EXPECT_EQ(image->transform.GetParent(), m.canvas.Get());
    EXPECT_EQ(image->transform.localScale, m.coinUI->transform.localScale);
    const glm::vec2 seen = ctx.ScreenOf(lastWorld);
    const glm::vec3 start = image->transform.GetPosition();
    // The image set off this frame from the coin's screen point; the coin itself is gone.
    EXPECT_NEAR(start.x, seen.x, 1.0f);
    EXPECT_NEAR(start.y, seen.y, 1.0f);
    ctx.Step();
    EXPECT_FALSE(coin);
    // Held in a Ref from here on, because the next wait ends when the image is destroyed, which
    // the raw pointer could not show.
    const Ref<Object> flying = image;
    ASSERT_TRUE(ctx.StepUntil([&] { return !flying; }, 1.0f));
    EXPECT_EQ(DataManager::coinInHand, 11);
}

}  // namespace
}  // namespace bf
