/*
 * Plays the army upgrade offer through whole scenes and checks what a purchase does to the
 * balance, the army level, the stored values, the labels and the soldiers on the island. Most
 * tests write a starting balance or level into a temporary data folder, build the scene context on
 * it, let time pass until the level has started, and then buy. Buying goes through a tap on the
 * button or straight through UpgradeArmy. DataManager's values are static, so they are read after
 * the context has loaded the test's own data.
 */
#include <gtest/gtest.h>

#include "flow/DataManager.h"
#include "flow/FlowTestSupport.h"
#include "flow/PlayerIsland.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRect.h"

namespace bf {
namespace {

using namespace flowtest;

// The buy button's colour when the offer can't be bought, for want of coins or because the top
// level is reached. These components are exact in binary floating point, so the tests can compare
// with plain equality.
const glm::vec4 kGrey{0.5f, 0.5f, 0.5f, 1.0f};

glm::vec4 BuyColor(GameManager& m) { return m.btnBuy->GetComponent<Image>()->color; }

// Keeps the order of the island's list, because the sequence check starts from an index into that
// order.
std::vector<glm::vec3> SpawnPositions(GameManager& m)
{
    std::vector<glm::vec3> out;
    for (const auto& s : m.playerIsland->GetComponent<PlayerIsland>()->soldierSpawnPos) {
        out.push_back(s->transform.GetPosition());
    }
    return out;
}

// A tap where the player would put a finger: on the middle of the button as it is laid out now.
void Tap(SceneTestContext& ctx, Object& button)
{
    // The rectangle is x, y, width, height, so the middle is the corner plus half the size: x 100
    // and width 40 give 120.
    const glm::vec4 r = button.GetComponent<UIRect>()->ScreenRect();
    const glm::vec2 middle(r.x + 0.5f * r.z, r.y + 0.5f * r.w);
    ctx.PointerDown(middle);
    // Press and release each get a frame of their own, so the button sees the finger down before
    // it sees it lifted.
    ctx.Step();
    ctx.PointerUp(middle);
    ctx.Step();
}

TEST(Upgrade, AFreshInstallCannotAffordTheFirstUpgradeAndATapChangesNothing)
{
    SceneTestContext ctx(kThreeLevels);
    ctx.Simulate(1.1f);  // the popup with the offer has slid in
    GameManager& m = ctx.Manager();
    EXPECT_EQ(m.txtCoinInHand->text, "10");
    EXPECT_EQ(m.txtArmyUpgradePrice->text, "50");
    EXPECT_EQ(m.txtArmyLevel->text, "Level 1");
    EXPECT_EQ(BuyColor(m), kGrey);

    Tap(ctx, *m.btnBuy);
    EXPECT_EQ(DataManager::armyLevel, 0);
    EXPECT_EQ(DataManager::coinInHand, 10);
    EXPECT_EQ(ctx.Stored("ArmyLevel"), 0);
    EXPECT_EQ(ctx.Stored("CoinInHand"), 10);
    EXPECT_EQ(Soldiers(ctx.GetScene()).size(), 5u);
    EXPECT_EQ(m.txtArmyLevel->text, "Level 1");
}

TEST(Upgrade, BuyingWithExactlyThePriceLeavesNothing)
{
    // Declared before the context and so destroyed after it: the folder outlives the scene that
    // uses it. The balance has to be stored before the context is built.
    TempDataDir dir;
    dir.Store({{"CoinInHand", 50}});
    SceneTestContext ctx(kThreeLevels, With().Data(dir.Path()));
    ctx.Simulate(1.1f);
    GameManager& m = ctx.Manager();
    const glm::vec4 authored = BuyColor(m);
    EXPECT_NE(authored, kGrey) << "affordable at the start, so not grey";

    Tap(ctx, *m.btnBuy);  // through the on-screen control, as a player buys
    EXPECT_EQ(DataManager::armyLevel, 1);
    EXPECT_EQ(DataManager::coinInHand, 0);
    EXPECT_EQ(ctx.Stored("ArmyLevel"), 1);
    EXPECT_EQ(ctx.Stored("CoinInHand"), 0);
    EXPECT_EQ(m.txtCoinInHand->text, "0");
    EXPECT_EQ(m.txtArmyLevel->text, "Level 2");
    EXPECT_EQ(m.txtArmyUpgradePrice->text, "150");
    EXPECT_EQ(BuyColor(m), kGrey);
    EXPECT_EQ(Soldiers(ctx.GetScene()).size(), 7u);
}

// Every step of the army table: price charged, soldiers added at once, and the next level's start.
TEST(Upgrade, EachUpgradeChargesItsPriceAndAddsItsSoldiersAtOnce)
{
    // One row per purchase. The soldiers after one row are the soldiers before the next, so the
    // rows join into a single climb from 5 at level 0 to 30 at level 9.
    struct Case {
        int32_t from;
        int32_t price;
        int32_t soldiersBefore;
        int32_t soldiersAfter;
    };
    const Case cases[] = {{0, 50, 5, 7},     {1, 150, 7, 10},    {2, 300, 10, 12},
                          {3, 450, 12, 15},  {4, 600, 15, 17},   {5, 800, 17, 20},
                          {6, 1100, 20, 23}, {7, 1400, 23, 25},  {8, 1750, 25, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE("army level " + std::to_string(c.from));
        TempDataDir dir;
        // Three coins over the price show that the price is subtracted and the balance not just
        // emptied: from level 3, 453 coins less 450 leave 3.
        dir.Store({{"ArmyLevel", c.from}, {"CoinInHand", c.price + 3}});
        SceneTestContext ctx(kThreeLevels, With().Data(dir.Path()));
        ctx.Simulate(0.5f);
        GameManager& m = ctx.Manager();
        // Fatal, because the slice further down skips this many soldiers and needs them to be
        // there.
        ASSERT_EQ(Soldiers(ctx.GetScene()).size(), size_t(c.soldiersBefore));
        EXPECT_EQ(m.txtArmyUpgradePrice->text, std::to_string(c.price));
        // The label counts from one while the stored level counts from zero.
        EXPECT_EQ(m.txtArmyLevel->text, "Level " + std::to_string(c.from + 1));

        // Has to be read before the purchase: it is where the new soldiers' part of the sequence
        // begins.
        const int32_t indexBefore = m.playerIsland->GetComponent<PlayerIsland>()->spawnPosIndex;
        m.UpgradeArmy();
        EXPECT_EQ(DataManager::armyLevel, c.from + 1);
        EXPECT_EQ(DataManager::coinInHand, 3);
        EXPECT_EQ(ctx.Stored("ArmyLevel"), c.from + 1);
        EXPECT_EQ(ctx.Stored("CoinInHand"), 3);
        const auto soldiers = Soldiers(ctx.GetScene());
        ASSERT_EQ(soldiers.size(), size_t(c.soldiersAfter)) << "added in the same frame";
        // The new soldiers continue the island's sequence where the level start left it.
        const auto all = Positions(soldiers);
        // Relies on the soldiers being listed oldest first. From level 0 the list holds 7, the
        // first 5 are skipped, and the last 2 are the ones just bought.
        const std::vector<glm::vec3> added(all.begin() + c.soldiersBefore, all.end());
        EXPECT_EQ(CheckSpawnSequence(added, SpawnPositions(m), indexBefore), "");
    }
}

TEST(Upgrade, TheWholeArmyFollowsOneSpawnSequenceAcrossAnUpgrade)
{
    TempDataDir dir;
    dir.Store({{"ArmyLevel", 8}, {"CoinInHand", 1750}});
    SceneTestContext ctx(kThreeLevels, With().Data(dir.Path()));
    ctx.Simulate(0.5f);
    GameManager& m = ctx.Manager();
    m.UpgradeArmy();
    const auto soldiers = Soldiers(ctx.GetScene());
    ASSERT_EQ(soldiers.size(), 30u);
    // No start index here: the 25 soldiers of the level start and the 5 bought ones are checked as
    // one run of 30 from the beginning of the sequence.
    EXPECT_EQ(CheckSpawnSequence(Positions(soldiers), SpawnPositions(m)), "");
    EXPECT_EQ(DataManager::coinInHand, 0);
}

TEST(Upgrade, AtTheHighestArmyLevelAPurchaseChangesNothingButTheOfferIsRefreshed)
{
    TempDataDir dir;
    // More coins than the dearest upgrade costs (1750), so only the level can be what stops the
    // purchase.
    dir.Store({{"ArmyLevel", 9}, {"CoinInHand", 5000}});
    SceneTestContext ctx(kThreeLevels, With().Data(dir.Path()));
    ctx.Simulate(0.5f);
    GameManager& m = ctx.Manager();
    EXPECT_EQ(Soldiers(ctx.GetScene()).size(), 30u);
    EXPECT_EQ(m.txtArmyUpgradePrice->text, "MAX");
    EXPECT_EQ(m.txtArmyLevel->text, "Level 10");
    EXPECT_EQ(BuyColor(m), kGrey) << "nothing left to buy";

    // Overwritten by hand so that the refused purchase can be seen to write the labels anew;
    // otherwise they would read correctly even if nothing had touched them.
    m.txtCoinInHand->text = "stale";
    m.txtArmyUpgradePrice->text = "stale";
    m.txtArmyLevel->text = "stale";
    m.UpgradeArmy();
    EXPECT_EQ(DataManager::armyLevel, 9);
    EXPECT_EQ(DataManager::coinInHand, 5000);
    EXPECT_EQ(ctx.Stored("ArmyLevel"), 9);
    EXPECT_EQ(ctx.Stored("CoinInHand"), 5000);
    EXPECT_EQ(Soldiers(ctx.GetScene()).size(), 30u);
    EXPECT_EQ(m.txtCoinInHand->text, "5000");
    EXPECT_EQ(m.txtArmyUpgradePrice->text, "MAX");
    EXPECT_EQ(m.txtArmyLevel->text, "Level 10");
}

TEST(Upgrade, AStoredArmyLevelOutsideTheTablesIsBroughtIntoRange)
{
    struct Case {
        int32_t stored;
        int32_t loaded;
    };
    // Values below the range load as 0 and values above it as 9, up to the largest int32. The last
    // two rows are the range's own ends, which load unchanged and must not be logged.
    const Case cases[] = {{-1, 0}, {-500, 0}, {10, 9}, {12, 9}, {2147483647, 9}, {0, 0}, {9, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE("stored " + std::to_string(c.stored));
        TempDataDir dir;
        dir.Store({{"ArmyLevel", c.stored}});
        SceneTestContext ctx(kThreeLevels, With().Data(dir.Path()));
        ctx.Simulate(0.5f);
        EXPECT_EQ(DataManager::armyLevel, c.loaded);
        EXPECT_EQ(ctx.Stored("ArmyLevel"), c.loaded) << "the value written back is the one in range";
        EXPECT_EQ(Soldiers(ctx.GetScene()).size(), size_t(DataManager::soldiersInArmyLevel[size_t(c.loaded)]));
        EXPECT_EQ(ctx.CountLog("settings: stored ArmyLevel"), c.stored == c.loaded ? 0u : 1u);
    }
}

TEST(Upgrade, AStoredBalanceOfZeroStaysZero)
{
    TempDataDir dir;
    // A stored zero must not be taken for a missing balance, which would start at 10 as on a fresh
    // install.
    dir.Store({{"CoinInHand", 0}});
    SceneTestContext ctx(kThreeLevels, With().Data(dir.Path()));
    ctx.Step();
    EXPECT_EQ(DataManager::coinInHand, 0);
    EXPECT_EQ(ctx.Manager().txtCoinInHand->text, "0");
    EXPECT_EQ(ctx.Stored("CoinInHand"), 0);
}

TEST(Upgrade, AnUpgradeBeforeTheIslandIsFoundIsSpawnedByTheLevelStart)
{
    TempDataDir dir;
    dir.Store({{"CoinInHand", 60}});
    SceneTestContext ctx(kThreeLevels, With().Data(dir.Path()));
    // One frame only: the level start has not yet found the island, so the purchase has nowhere to
    // put soldiers. It still charges 50 of the 60 coins and raises the level, and the level start
    // then spawns the 7 of the new level.
    ctx.Step();
    ctx.Manager().UpgradeArmy();
    EXPECT_EQ(DataManager::armyLevel, 1);
    EXPECT_EQ(DataManager::coinInHand, 10);
    EXPECT_TRUE(Soldiers(ctx.GetScene()).empty());
    ctx.Simulate(0.5f);
    EXPECT_EQ(Soldiers(ctx.GetScene()).size(), 7u);
}

}  // namespace
}  // namespace bf
