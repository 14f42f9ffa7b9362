#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/GameManagerProbe.h"
#include "support/SceneTestContext.h"
#include "towers/TowerTestScene.h"
#include "units/Enemy.h"
#include "units/Player.h"

namespace bf {
namespace {

struct TowerKills {
    int enemies = 0;
    int soldiers = 0;
    int arrowsShot = 0;
    int fireBallsThrown = 0;
    TowerShots tally;  // the controller's own count, for the bot's report
};

struct Watched {
    Ref<Object> unit;
    bool isEnemy = false;
    bool wasDying = false;
};

int CountClones(Scene& scene, const std::string& name, std::vector<Ref<Object>>& seen)
{
    for (const auto& o : scene.Objects()) {
        if (!o->IsTemplate() && o->name == name) {
            const Ref<Object> ref = o.get();
            if (std::find(seen.begin(), seen.end(), ref) == seen.end()) {
                seen.push_back(ref);
            }
        }
    }
    return int(seen.size());
}

// A level with an archer and a wizard tower on each island and a walkway in place of a drawn bridge.
// Only the towers of one kind stay; the march starts along the walkway and the run goes on until
// towers have killed on both sides or the level is over. A unit that vanishes without having been
// dying is a tower's kill: melee deaths are marked dying 0.4 s before the unit goes, while arrows and
// fireballs kill at once.
TowerKills RunBattle(const char* keptKind, const char* removedKind)
{
    SceneTestContext ctx("towers/battle.json", test::TowerOptions());
    ctx.Simulate(0.5f);  // islands found, soldiers on their island
    Scene& scene = ctx.GetScene();
    for (const char* side : {"Player", "Enemy"}) {
        scene.FindByPath(std::string("/Level1/") + side + removedKind + "Tower")->SetActive(false);
        EXPECT_NE(scene.FindByPath(std::string("/Level1/") + side + keptKind + "Tower"), nullptr);
    }
    GameManager& manager = ctx.Manager();
    manager.points.clear();
    for (int z = 6; z >= -6; --z) {
        manager.points.push_back(glm::vec3(0.0f, 1.0f, float(z)));
    }
    GameManagerProbe::StartMoveEnemies(manager);
    GameManagerProbe::StartMovePlayers(manager);

    TowerKills kills;
    std::vector<Ref<Object>> arrows;
    std::vector<Ref<Object>> fireBalls;
    const int frames = int(20.0f / test::kTowerFrameSeconds);
    for (int frame = 0; frame < frames && !manager.isGameOver; ++frame) {
        std::vector<Watched> watched;
        for (const auto& o : scene.Objects()) {
            if (o->IsTemplate()) {
                continue;
            }
            if (auto* enemy = o->GetComponent<Enemy>()) {
                watched.push_back({o.get(), true, enemy->isDead});
            } else if (auto* player = o->GetComponent<Player>()) {
                watched.push_back({o.get(), false, player->isDead});
            }
        }
        ctx.Step();
        kills.arrowsShot = CountClones(scene, "Arrow", arrows);
        kills.fireBallsThrown = CountClones(scene, "FireBall", fireBalls);
        for (const Watched& w : watched) {
            if (!w.unit && !w.wasDying) {
                ++(w.isEnemy ? kills.enemies : kills.soldiers);
            }
        }
        if (kills.enemies > 0 && kills.soldiers > 0) {
            break;
        }
    }
    kills.tally = manager.towerShots;
    return kills;
}

// The tally the bot reports agrees with what the battle shows: every shot counted once, by its side,
// and a kill by the towers of a side never without a shot of that side that landed.
void ExpectTheTallyAgrees(const TowerKills& kills, int shotsSeen, bool oneKillPerShot)
{
    const TowerShots& t = kills.tally;
    EXPECT_EQ(t.playerFired + t.enemyFired, shotsSeen);
    EXPECT_GT(t.playerFired, 0);
    EXPECT_GT(t.enemyFired, 0);
    EXPECT_LE(t.playerLanded, t.playerFired);
    EXPECT_LE(t.enemyLanded, t.enemyFired);
    // An arrow kills one unit at most; one fireball's blast may kill several.
    EXPECT_GE(t.playerLanded, oneKillPerShot ? kills.enemies : std::min(kills.enemies, 1));
    EXPECT_GE(t.enemyLanded, oneKillPerShot ? kills.soldiers : std::min(kills.soldiers, 1));
}

TEST(TowerBattle, ArrowsFromBothSidesKillUnitsOfTheOtherSide)
{
    const TowerKills kills = RunBattle("Archer", "Wizard");
    EXPECT_EQ(kills.fireBallsThrown, 0);
    EXPECT_GT(kills.arrowsShot, 0);
    EXPECT_GE(kills.enemies, 1);
    EXPECT_GE(kills.soldiers, 1);
    ExpectTheTallyAgrees(kills, kills.arrowsShot, true);
}

TEST(TowerBattle, FireBallsFromBothSidesKillUnitsOfTheOtherSide)
{
    const TowerKills kills = RunBattle("Wizard", "Archer");
    EXPECT_EQ(kills.arrowsShot, 0);
    EXPECT_GT(kills.fireBallsThrown, 0);
    EXPECT_GE(kills.enemies, 1);
    EXPECT_GE(kills.soldiers, 1);
    ExpectTheTallyAgrees(kills, kills.fireBallsThrown, false);
}

}  // namespace
}  // namespace bf
