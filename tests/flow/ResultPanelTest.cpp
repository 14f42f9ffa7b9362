// The end of a level on the real scene: the won level's coins counting up before NEXT takes a tap,
// the enemy shooters' fall, the lost level's tip and its UPGRADE button, and the upgrade offer's
// soldiers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "art/GameArt.h"
#include "bridge/RealStrokes.h"
#include <algorithm>
#include "flow/DataManager.h"
#include "flow/FlowTestSupport.h"
#include "flow/LevelEndPanel.h"
#include "platform/anim/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UiSystem.h"
#include "towers/EnemyAttacker.h"
#include "units/Enemy.h"

namespace bf {
namespace {

using namespace flowtest;

// Internal to this file through the unnamed namespace, as is Tap below; the settings panel's tests
// define both names too, and the two must not clash at link time.
const std::string kScene = std::string(BF_CONTENT_DIR) + "/scene.json";

// ScreenRect gives a corner in x and y and the size in z and w, so a rect of (100, 200, 80, 40)
// has its centre at (140, 220). The object must have a UIRect, as the result of GetComponent is
// used unchecked.
glm::vec2 CentreOf(const Object& o)
{
    const glm::vec4 r = o.GetComponent<UIRect>()->ScreenRect();
    return {r.x + r.z / 2, r.y + r.w / 2};
}

// Press and release fall on separate frames, each followed by a Step so that the UI sees both. The
// centre is read before the first Step and the control is not touched afterwards, so a tap may
// destroy it, as NEXT does by reloading the scene.
void Tap(SceneTestContext& ctx, const Object& control)
{
    const glm::vec2 at = CentreOf(control);
    ctx.PointerDown(at);
    ctx.Step();
    ctx.PointerUp(at);
    ctx.Step();
}

// The bot's way across, drawn by a finger over two seconds.
void DrawTheWayAcross(SceneTestContext& ctx)
{
    const std::vector<glm::vec3> way = realstrokes::PlannedWay(ctx);
    // An ASSERT in a helper leaves only the helper, so a caller has to check for itself that the
    // drawing took effect.
    ASSERT_GE(way.size(), 2u);
    ctx.PointerDown(ctx.ScreenOf(way.front()));
    ctx.Step();
    // Takes the fractions strictly between the ends, with k = 60 halfway along. The press and the
    // release supply the two end points themselves.
    for (int k = 1; k < 120; ++k) {
        ctx.PointerMove(ctx.ScreenOf(realstrokes::Along(way, float(k) / 120.0f)));
        ctx.Step();
    }
    ctx.PointerUp(ctx.ScreenOf(way.back()));
    ctx.Step();
}

TEST(ResultPanel, TheWonLevelsCoinsCountUpToItsEarningsBeforeNextTakesATap)
{
    SceneTestContext ctx(kScene, With().Level(0));
    GameManager& m = ctx.Manager();
    ctx.Simulate(2.1f);
    int32_t earnings = 0;  // what the level's enemies carry
    for (const Ref<Object>& e : ctx.GetScene().FindAllWithTag(Enemy::kTag)) {
        // Templates are left out, as the sum may hold only coins of enemies that take part in the
        // level.
        if (const Enemy* enemy = e->GetComponent<Enemy>(); enemy && !e->IsTemplate()) {
            earnings += enemy->coinsToGenerate;
        }
    }
    ASSERT_GT(earnings, 0);
    // Taken before the drawing sends anyone off, so that the balance at the end can be compared
    // with it plus the earnings.
    const int32_t before = DataManager::coinInHand;
    DrawTheWayAcross(ctx);
    // Shows that the stroke was accepted as a bridge; without it the long wait below would fail
    // with less to go on.
    ASSERT_TRUE(m.isEnemyStartedMoving);
    // The flag says that the level is over, not how it ended, so the next check rules out a loss.
    ASSERT_TRUE(ctx.StepUntil([&] { return m.isGameOver; }, 40.0f));
    ASSERT_FALSE(DataManager::isLevelRestarting) << "the level was lost";
    ASSERT_TRUE(ctx.StepUntil([&] { return m.panelLevelSuccess->ActiveInHierarchy(); }, 1.0f));

    auto* panel = m.panelLevelSuccess->GetComponent<LevelEndPanel>();
    ASSERT_NE(panel, nullptr);
    Object& next = *panel->btnContinue;
    const Text& earned = *panel->txtCoinsEarned;
    const int32_t levelBefore = DataManager::level;
    int32_t lastShown = 0;
    int frames = 0;
    // Until the count is done, a tap on NEXT does nothing, and the count only ever rises.
    while (!panel->IsCountDone()) {
        // Keeps a count that never finishes from hanging the test. Each round steps twice, so the
        // limit is just under 1200 frames, or 20 s at 60 frames a second.
        ASSERT_LT(++frames, 600);
        EXPECT_FALSE(next.GetComponent<Button>()->interactable);
        const glm::vec2 at = CentreOf(next);
        ctx.PointerDown(at);
        ctx.Step();
        ctx.PointerUp(at);
        ctx.Step();
        EXPECT_TRUE(m.panelLevelSuccess->ActiveInHierarchy()) << "NEXT answered before the count ended";
        // Equal is allowed, since the number may stand still for some frames; only a drop fails.
        EXPECT_GE(panel->ShownCoins(), lastShown);
        EXPECT_EQ(earned.text, "+" + std::to_string(panel->ShownCoins()));
        lastShown = panel->ShownCoins();
    }
    // Fails if the panel jumps straight to the total.
    EXPECT_GT(frames, 10) << "the count takes its time";
    EXPECT_EQ(panel->ShownCoins(), earnings);
    EXPECT_EQ(earned.text, "+" + std::to_string(earnings));
    EXPECT_TRUE(next.GetComponent<Button>()->interactable);

    // The coins still count where they land, and every one of them is in the balance once they have.
    ASSERT_TRUE(ctx.StepUntil([&] { return DataManager::coinsInLevel == 0; }, 5.0f));
    EXPECT_EQ(DataManager::coinInHand, before + earnings);
    EXPECT_EQ(ctx.Stored("CoinInHand"), before + earnings);

    // The Ref turns empty when its object is destroyed, which is how the reload shows. The plain
    // references m and next and the panel pointer must not be used after the tap.
    const Ref<GameManager> shown = &m;
    Tap(ctx, next);
    ctx.Step();
    EXPECT_FALSE(shown) << "NEXT reloads the scene";
    EXPECT_EQ(DataManager::level, levelBefore) << "the level counter rose at the win, not again";
    // Counted after the reload, so a second report sent by the tap on NEXT would show up here too.
    EXPECT_EQ(ctx.Calls("publisher", "LevelComplete").size(), 1u);
}

TEST(ResultPanel, FlyingCoinsAreDrawnUnderTheResultPanel)
{
    SceneTestContext ctx(kScene, With().Level(0));
    GameManager& m = ctx.Manager();
    ctx.Simulate(0.5f);
    m.CheckGameStatus();  // a win with nobody sent off yet
    ctx.Simulate(0.3f);
    ASSERT_TRUE(m.panelLevelSuccess->ActiveInHierarchy());
    // Called with the panel already up, so the coins are newer than the panel and still have to be
    // drawn beneath it.
    m.UpdateCoin(m.enemyIsland->transform.GetPosition(), 3);
    ctx.Simulate(1.1f);  // the coins have turned into flying images
    const std::vector<Object*> order = UiSystem::DrawOrder(ctx.GetScene());
    // Gives an object's place in the draw order. A lower place is drawn earlier and so lies
    // underneath.
    const auto at = [&](const Object* o) { return std::find(order.begin(), order.end(), o) - order.begin(); };
    const auto panel = at(m.panelLevelSuccess.Get());
    int flying = 0;
    for (const Object* o : order) {
        // Searching backwards from position 0 can match only at the start, so this tests whether
        // the name begins with the prefab's name. The HUD's own coin image is excluded because it
        // does not fly.
        if (o->name.rfind(m.coinUIPrefab->name, 0) == 0 && o != m.coinUI.Get()) {
            ++flying;
            EXPECT_LT(at(o), panel);
        }
    }
    // Without this the test would pass when no coin was flying at all.
    EXPECT_GT(flying, 0);
}

TEST(ResultPanel, AtAWinTheEnemyShootersFall)
{
    // Level 9 has an enemy archer on an islet beside a lane, not on the enemy island.
    SceneTestContext ctx(kScene, With().Level(8));
    GameManager& m = ctx.Manager();
    ctx.Simulate(0.5f);
    std::vector<Animator*> shooters;
    for (const auto& o : ctx.GetScene().Objects()) {
        // Every active shooter in the scene counts, wherever it stands, so one on an islet is not
        // missed.
        if (const auto* shooter = o->GetComponent<EnemyAttacker>(); shooter && o->ActiveInHierarchy()) {
            shooters.push_back(shooter->animator.Get());
        }
    }
    ASSERT_FALSE(shooters.empty()) << "level 9 should have enemy shooters";
    // Nobody has been sent off, so this is a win at once and the shooters are still standing when
    // it comes.
    m.CheckGameStatus();
    ctx.Simulate(0.1f);
    for (Animator* a : shooters) {
        EXPECT_NE(a->GetInteger("value"), kShooterFallValue) << "not before the panel";
    }
    // The time allowed grows with the number of shooters, as they need not fall together. Three of
    // them get 0.2 + 0.45 = 0.65 s on top of the 0.1 s above.
    ctx.Simulate(0.2f + 0.15f * float(shooters.size()));
    for (Animator* a : shooters) {
        EXPECT_EQ(a->GetInteger("value"), kShooterFallValue);
    }
    // Long enough to catch anything that sets the animation value back after the fall.
    ctx.Simulate(2.0f);
    for (Animator* a : shooters) {
        EXPECT_EQ(a->GetInteger("value"), kShooterFallValue) << "they stay down";
    }
}

// A lost level: one tip, and UPGRADE beside RETRY exactly when the coins in hand buy the next level.
TEST(ResultPanel, ALostLevelOffersUpgradeOnlyWhenItIsAffordable)
{
    struct Case {
        int32_t coins;
        int32_t armyLevel;
        bool offered;
    };
    // The pairs 49 and 50, and 1749 and 1750, sit on either side of a price: the exact sum must be
    // enough and one coin less must not. Army level 9 is the last, so even 5000 coins bring no
    // offer there.
    for (const Case c : {Case{10, 0, false}, Case{49, 0, false}, Case{50, 0, true}, Case{1000, 3, true},
                         Case{1749, 8, false}, Case{1750, 8, true}, Case{5000, 9, false}}) {
        SCOPED_TRACE(std::to_string(c.coins) + " coins at army level " + std::to_string(c.armyLevel));
        TempDataDir dir;
        dir.Store({{"CoinInHand", c.coins}, {"ArmyLevel", c.armyLevel}});
        SceneTestContext ctx(kScene, With().Level(0).Data(dir.Path()));
        GameManager& m = ctx.Manager();
        ctx.Simulate(2.1f);
        m.LevelFailed();
        ctx.Step(2);
        ASSERT_TRUE(m.panelLevelFail->ActiveInHierarchy());
        auto* panel = m.panelLevelFail->GetComponent<LevelEndPanel>();
        ASSERT_NE(panel, nullptr);
        int tipsShown = 0;
        // All the tips belong to the panel and one of them is active, so the loop counts the
        // active ones instead of naming a tip.
        for (const Ref<Object>& tip : panel->tips) {
            if (tip->ActiveInHierarchy()) {
                ++tipsShown;
                EXPECT_FALSE(tip->GetComponent<Text>()->text.empty());
            }
        }
        EXPECT_EQ(tipsShown, 1);
        Object& retry = *panel->btnContinue;
        Object& upgrade = *panel->btnUpgrade;
        EXPECT_TRUE(retry.GetComponent<Button>()->interactable) << "RETRY does not wait";
        EXPECT_EQ(upgrade.ActiveInHierarchy(), c.offered);
        const glm::vec4 card = ctx.GetScene().FindByPath("/Canvas/PanelLevelFail/Card")->GetComponent<UIRect>()->ScreenRect();
        if (!c.offered) {
            EXPECT_NEAR(CentreOf(retry).x, card.x + card.z / 2, 1.0f) << "RETRY alone sits in the middle";
            // Where UPGRADE would be, a tap finds nothing and buys nothing.
            EXPECT_EQ(UiSystem::ButtonAt(ctx.GetScene(), CentreOf(upgrade)), nullptr);
            continue;
        }
        const glm::vec4 a = retry.GetComponent<UIRect>()->ScreenRect();
        const glm::vec4 b = upgrade.GetComponent<UIRect>()->ScreenRect();
        // Holds for either order of the two buttons: one must start at or after the other's right
        // edge. With RETRY at x 40 and 100 wide, UPGRADE may start at 140 or later.
        EXPECT_TRUE(a.x >= b.x + b.z || b.x >= a.x + a.z) << "side by side";
        EXPECT_NEAR(a.y, b.y, 1.0f);
        // The price table is indexed by the level being bought, not the one held, hence the + 1.
        // The index stays in range because rows at the last level have left the loop body above.
        EXPECT_EQ(panel->txtUpgradePrice->text,
                  std::to_string(DataManager::armyLevelUpgradePrice[size_t(c.armyLevel + 1)]));

        // A tap on it buys as the popup's button does: the price spent, the level raised and stored,
        // the new level's soldiers added on the island.
        const auto& table = DataManager::soldiersInArmyLevel;
        // The table holds totals, so the gain is a difference: from army level 0 to 1 it is 7 - 5
        // = 2 soldiers.
        const int32_t added = table[size_t(c.armyLevel + 1)] - table[size_t(c.armyLevel)];
        EXPECT_EQ(panel->txtUpgradeSoldiers->text, "+" + std::to_string(added) + " soldiers");
        // Counted before the tap, which adds the new soldiers straight away.
        const size_t soldiersBefore = Soldiers(ctx.GetScene()).size();
        const int32_t price = DataManager::armyLevelUpgradePrice[size_t(c.armyLevel + 1)];
        Tap(ctx, upgrade);
        EXPECT_EQ(DataManager::armyLevel, c.armyLevel + 1);
        EXPECT_EQ(DataManager::coinInHand, c.coins - price);
        EXPECT_EQ(ctx.Stored("ArmyLevel"), c.armyLevel + 1);
        EXPECT_EQ(ctx.Stored("CoinInHand"), c.coins - price);
        EXPECT_EQ(Soldiers(ctx.GetScene()).size(), soldiersBefore + size_t(added));
        EXPECT_EQ(m.txtCoinInHand->text, std::to_string(c.coins - price));
        // Gives the panel a frame to decide again about its button. The first offered row has 50 -
        // 50 = 0 coins left, so UPGRADE disappears there.
        ctx.Step();
        // Offered again only if the rest still buys the next level.
        EXPECT_EQ(upgrade.ActiveInHierarchy(), GameManager::CanAffordUpgrade());
    }
}

TEST(ResultPanel, UpgradeComesUpOnTheLostPanelWhenTheLastCoinsLand)
{
    TempDataDir dir;
    // Two short of the 50 that army level 1 costs; no army level is stored, so it is 0.
    dir.Store({{"CoinInHand", 48}});
    SceneTestContext ctx(kScene, With().Level(0).Data(dir.Path()));
    GameManager& m = ctx.Manager();
    ctx.Simulate(2.1f);
    // Must come before the loss, so that the panel opens while the two coins are still on their
    // way.
    m.UpdateCoin(m.enemyIsland->transform.GetPosition(), 2);
    m.LevelFailed();
    ctx.Step(2);
    Object& upgrade = *m.panelLevelFail->GetComponent<LevelEndPanel>()->btnUpgrade;
    EXPECT_FALSE(upgrade.ActiveInHierarchy()) << "coins in flight cannot be spent";
    ASSERT_TRUE(ctx.StepUntil([&] { return DataManager::coinsInLevel == 0; }, 3.0f));
    // The panel needs a frame after the landing to show the button.
    ctx.Step();
    EXPECT_EQ(DataManager::coinInHand, 50);
    EXPECT_TRUE(upgrade.ActiveInHierarchy());
}

TEST(UpgradeOffer, ShowsTheArmyAsSoldiersFromTheArmyTable)
{
    struct Case {
        int32_t armyLevel;
        const char* soldiers;
    };
    // Each text pairs the current army with the next one. At level 9 there is no next, so the
    // number stands alone without an arrow.
    for (const Case c : {Case{0, "5 \u2192 7 soldiers"}, Case{1, "7 \u2192 10 soldiers"}, Case{4, "15 \u2192 17 soldiers"},
                         Case{8, "25 \u2192 30 soldiers"}, Case{9, "30 soldiers"}}) {
        TempDataDir dir;
        dir.Store({{"ArmyLevel", c.armyLevel}, {"CoinInHand", 0}});
        SceneTestContext ctx(kScene, With().Level(0).Data(dir.Path()));
        ctx.Step();
        GameManager& m = ctx.Manager();
        ASSERT_NE(m.txtArmySoldiers.Get(), nullptr);
        EXPECT_EQ(m.txtArmySoldiers->text, c.soldiers);
        EXPECT_EQ(m.txtArmyLevel->text, "Level " + std::to_string(c.armyLevel + 1));
    }
    // After a purchase the offer moves on.
    TempDataDir dir;
    dir.Store({{"ArmyLevel", 0}, {"CoinInHand", 50}});
    SceneTestContext ctx(kScene, With().Level(0).Data(dir.Path()));
    // Time for the start popup to be up and take the tap on its button.
    ctx.Simulate(1.2f);
    GameManager& m = ctx.Manager();
    Tap(ctx, *m.btnBuy);
    EXPECT_EQ(DataManager::armyLevel, 1);
    EXPECT_EQ(m.txtArmySoldiers->text, "7 \u2192 10 soldiers");
}

// Soldiers bought from the popup appear where the player can see them, each with its burst: the popup
// leaves the island's spawn positions in view on every screen, in the start view and the gameplay one.
TEST(UpgradeOffer, BoughtSoldiersAppearInViewWithABurst)
{
    for (const glm::vec2 screen : {glm::vec2(540, 960), glm::vec2(360, 640), glm::vec2(1280, 720), glm::vec2(1080, 2400)}) {
        // Takes the indices 0, 3, 6 and 9, so four screens, four levels and two moments make 32
        // scenes.
        for (int32_t level = 0; level < 12; level += 3) {
          // While the start view shows, and after the gameplay camera has taken over.
          for (const float when : {1.2f, 2.6f}) {
            SCOPED_TRACE("level " + std::to_string(level + 1) + " at " + std::to_string(int(screen.x)) + " after " +
                         std::to_string(when) + " s");
            TempDataDir dir;
            // Coins for all three purchases, which raise the army level from 2 to 5 and so stay
            // below the last level, 9.
            dir.Store({{"ArmyLevel", 2}, {"CoinInHand", 100000}});
            SceneTestContext ctx(kScene, With().Level(level).Data(dir.Path()));
            // Set before the first frame, so that the layout and the camera work with this size
            // from the start.
            ctx.GetScene().screenSize = screen;
            ctx.Simulate(when);
            GameManager& m = ctx.Manager();
            const glm::vec4 popup = m.popupGameStart->GetComponent<UIRect>()->ScreenRect();
            for (int buy = 0; buy < 3; ++buy) {
                const size_t before = Soldiers(ctx.GetScene()).size();
                Tap(ctx, *m.btnBuy);
                const std::vector<Ref<Object>> soldiers = Soldiers(ctx.GetScene());
                ASSERT_GT(soldiers.size(), before);
                size_t bursts = 0;
                for (const auto& o : ctx.GetScene().Objects()) {
                    // Spawned bursts are told by a name that begins with the effect's name. The
                    // template itself and bursts already destroyed do not count.
                    bursts += o->name.rfind(m.spawnVFX->name, 0) == 0 && !o->IsTemplate() && !o->IsDestroyed() ? 1 : 0;
                }
                // At least one for each new soldier; there may be more, because bursts of an
                // earlier purchase can still be playing.
                EXPECT_GE(bursts, soldiers.size() - before);
                // Relies on new soldiers coming last in the list, so those from index before on
                // are the ones just bought.
                for (size_t i = before; i < soldiers.size(); ++i) {
                    const glm::vec2 at = ctx.ScreenOf(soldiers[i]->transform.GetPosition());
                    EXPECT_TRUE(at.x > 0 && at.y > 0 && at.x < screen.x && at.y < screen.y) << "off the screen";
                    const bool behind = at.x >= popup.x && at.x <= popup.x + popup.z && at.y >= popup.y &&
                                        at.y <= popup.y + popup.w;
                    EXPECT_FALSE(behind) << "soldier " << i << " appeared behind the popup";
                }
            }
          }
        }
    }
}

}  // namespace
}  // namespace bf
