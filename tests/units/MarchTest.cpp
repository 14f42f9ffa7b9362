/*
 * Checks how both armies are released onto the bridge and then stopped and restarted together. The
 * manager sorts each army by distance to its own bridge head and lets units go one at a time, and
 * a unit joins the manager's list when it is released. The tests set the bridge points first,
 * start a release through the probe, and step frames to watch the lists fill. Points have to be in
 * place before the start, since the order of release is worked out from them.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "flow/DataManager.h"
#include "support/GameManagerProbe.h"
#include "units/ArmiesTestSupport.h"

namespace bf {
namespace {

using namespace armiestest;

// A reference whose object has been destroyed is listed as "(gone)", so a stale entry shows up in
// a failed comparison instead of being dereferenced.
std::vector<std::string> Names(const std::vector<Ref<Object>>& list)
{
    std::vector<std::string> names;
    for (const auto& r : list) {
        names.push_back(r ? r->name : "(gone)");
    }
    return names;
}

// The bridge heads used below: element 0 at the enemy island, the last element at the player's.
const std::vector<glm::vec3> kPath{{0.0f, 1.0f, 8.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, -8.0f}};

TEST(March, ReleasesNearestFirstOnePerWaitWithTiesInQueryOrder)
{
    // The sort must be stable. Distances 3, 1, 3, 2 give the order Enemy1, Enemy3, Enemy0, Enemy2,
    // where the two at distance 3 keep the order in which they were found.
    nlohmann::json doc = LoadArmies();
    // Distances to (0, 1, 8), in the order the tag query returns them: 3, 1, 3 (a tie with the first,
    // from the other side), 2.
    SetEnemies(doc, {{{3.0f, 1.0f, 8.0f}, 1}, {{0.0f, 1.0f, 9.0f}, 1}, {{-3.0f, 1.0f, 8.0f}, 1},
                     {{0.0f, 1.0f, 10.0f}, 1}});
    SceneTestContext ctx(doc.dump());
    WaitForSoldiers(ctx);
    GameManager& m = ctx.Manager();
    m.points = kPath;

    GameManagerProbe::StartMoveEnemies(m);
    EXPECT_EQ(Names(m.enemies), (std::vector<std::string>{"Enemy1"})) << "the first goes in the same step";
    EXPECT_TRUE(EnemyNamed(ctx, "Enemy1").isMoving);
    EXPECT_FALSE(EnemyNamed(ctx, "Enemy3").isMoving) << "still waiting for its release";
    // The whole sorted order is ready at the start, while the list of released enemies still holds
    // one name.
    EXPECT_EQ(Names(m.enemyArray), (std::vector<std::string>{"Enemy1", "Enemy3", "Enemy0", "Enemy2"}));
    // A frame at 60 per second is longer than the 0.01 s wait, so each step releases exactly one
    // more, from 2 up to 4.
    for (size_t released = 2; released <= 4; ++released) {
        ctx.Step();
        EXPECT_EQ(m.enemies.size(), released) << "one per 0.01 s wait: one a frame";
    }
    EXPECT_EQ(Names(m.enemies), (std::vector<std::string>{"Enemy1", "Enemy3", "Enemy0", "Enemy2"}));
}

TEST(March, SoldiersSortAgainstTheirOwnBridgeHead)
{
    nlohmann::json doc = LoadArmies();
    SceneTestContext ctx(doc.dump());
    WaitForSoldiers(ctx);
    GameManager& m = ctx.Manager();
    m.points = kPath;
    std::vector<Player*> soldiers = Soldiers(ctx);
    ASSERT_EQ(soldiers.size(), 5u);
    // Distances to (0, 1, -8): 4, 2, 4 (a tie, mirrored), 1, 3.
    const std::vector<glm::vec3> places{{4.0f, 1.0f, -8.0f}, {0.0f, 1.0f, -10.0f}, {-4.0f, 1.0f, -8.0f},
                                        {0.0f, 1.0f, -9.0f}, {0.0f, 1.0f, -11.0f}};
    std::vector<std::string> names;
    // Renaming makes the order readable, and the places must be set before the release starts
    // because that is when distances count. Here 4, 2, 4, 1, 3 gives Soldier3, 1, 4, 0, 2.
    for (size_t i = 0; i < soldiers.size(); ++i) {
        soldiers[i]->GetObject().name = "Soldier" + std::to_string(i);
        soldiers[i]->GetTransform().SetPosition(places[i]);
    }

    GameManagerProbe::StartMovePlayers(m);
    // Four frames are enough for five soldiers: one goes at the start and one in each frame after
    // it.
    ctx.Step(4);
    EXPECT_EQ(Names(m.players), (std::vector<std::string>{"Soldier3", "Soldier1", "Soldier4", "Soldier0", "Soldier2"}));
    EXPECT_FALSE(m.isEnemyStartedMoving) << "only the enemies' release starts the battle";
    for (Player* p : soldiers) {
        EXPECT_TRUE(p->isMoving);
    }
}

TEST(March, TheEnemiesReleaseTurnsTheSceneToBattle)
{
    nlohmann::json doc = LoadArmies();
    SceneTestContext ctx(doc.dump());
    WaitForGameplayCamera(ctx);
    GameManager& m = ctx.Manager();
    m.points = kPath;
    // Read before the release, so that the popup is compared with the place that was stored for it
    // beforehand.
    const glm::vec3 popupTarget = m.popupPos;

    // The flag, the cameras and the progress bar are expected to have switched when this call
    // returns. Only the popup needs time to travel.
    GameManagerProbe::StartMoveEnemies(m);
    EXPECT_TRUE(m.isEnemyStartedMoving);
    EXPECT_EQ(m.camState, CameraState::Battle);
    EXPECT_TRUE(m.battleCam->ActiveSelf());
    EXPECT_FALSE(m.gameplayCam->ActiveSelf());
    EXPECT_FALSE(m.progressBarContainer->ActiveSelf());
    ctx.Simulate(0.5f);
    EXPECT_LT(glm::distance(m.popupGameStart->transform.GetPosition(), popupTarget), 1e-3f)
        << "the start popup back at its resting place after 0.5 s";
}

// Being in the sorted queue is not enough to be listed: a unit that dies while waiting must be
// passed over when its turn comes.
TEST(March, AUnitKilledBeforeItsReleaseStaysOutOfTheList)
{
    nlohmann::json doc = LoadArmies();
    SceneTestContext ctx(doc.dump());
    WaitForSoldiers(ctx);
    GameManager& m = ctx.Manager();
    m.points = kPath;
    // EnemyB stands farther from the bridge head, so it waits one frame for its release.
    Enemy& late = EnemyNamed(ctx, "EnemyB");
    // This puts it about 4.1 from the bridge head at (0, 1, 8), and the assertion after the start
    // confirms that the other enemy went first.
    late.GetTransform().SetPosition({1.0f, 1.0f, 12.0f});
    GameManagerProbe::StartMoveEnemies(m);
    ASSERT_EQ(Names(m.enemies), (std::vector<std::string>{"EnemyA"}));
    const glm::vec3 at = late.GetTransform().GetPosition();
    late.Hit(at, MakeArrow(ctx.GetScene(), at, {0.0f, 0.0f, -1.0f}));
    // More frames than the single wait needs, so the turn of the dead enemy has certainly come and
    // gone.
    ctx.Step(3);
    EXPECT_EQ(Names(m.enemies), (std::vector<std::string>{"EnemyA"}));
}

TEST(March, StopAllAndStartWalkAllSwitchBothArmies)
{
    nlohmann::json doc = LoadArmies();
    SceneTestContext ctx(doc.dump());
    WaitForSoldiers(ctx);
    GameManager& m = ctx.Manager();
    m.points = kPath;
    GameManagerProbe::StartMoveEnemies(m);
    GameManagerProbe::StartMovePlayers(m);
    // Long enough for the slower army: five soldiers need the start and four more frames.
    ctx.Step(6);
    ASSERT_EQ(m.enemies.size(), 2u);
    ASSERT_EQ(m.players.size(), 5u);

    m.StopAllPlayers();
    // Exactly two lines although five soldiers were stopped as well, so soldiers stop without this
    // message.
    EXPECT_EQ(ctx.CountLog("Stop Walking...."), 2u) << "once per enemy";
    for (Enemy* e : {&EnemyNamed(ctx, "EnemyA"), &EnemyNamed(ctx, "EnemyB")}) {
        EXPECT_FALSE(e->isMoving);
        EXPECT_EQ(e->animator->GetInteger("value"), 0);
        EXPECT_TRUE(e->agent->IsStopped());
    }
    for (Player* p : Soldiers(ctx)) {
        EXPECT_FALSE(p->isMoving);
        EXPECT_EQ(p->animator->GetInteger("value"), 0);
        EXPECT_TRUE(p->agent->IsStopped());
    }

    m.StartWalkAllPlayers();
    for (Enemy* e : {&EnemyNamed(ctx, "EnemyA"), &EnemyNamed(ctx, "EnemyB")}) {
        EXPECT_TRUE(e->isMoving);
        EXPECT_EQ(e->animator->GetInteger("value"), 1);
        EXPECT_TRUE(e->agent->IsStopped()) << "the agent stays stopped";
    }
    for (Player* p : Soldiers(ctx)) {
        EXPECT_TRUE(p->isMoving);
        EXPECT_EQ(p->animator->GetInteger("value"), 1);
        EXPECT_TRUE(p->agent->IsStopped());
    }
}

// With a single point, the one at a unit's own bridge head is also the last one. Nothing is left
// to walk to in between, so both armies go straight to their final target.
TEST(March, APathOfOnePointIsBothArmiesBridgeHead)
{
    nlohmann::json doc = LoadArmies();
    SceneTestContext ctx(doc.dump());
    WaitForSoldiers(ctx);
    GameManager& m = ctx.Manager();
    m.points = {{0.0f, 1.0f, 0.0f}};
    GameManagerProbe::StartMoveEnemies(m);
    GameManagerProbe::StartMovePlayers(m);
    ctx.Step(6);
    for (const auto& e : m.enemies) {
        EXPECT_TRUE(e->GetComponent<Enemy>()->isFinalTarget);
    }
    for (const auto& p : m.players) {
        EXPECT_TRUE(p->GetComponent<Player>()->isFinalTarget);
    }
}

}  // namespace
}  // namespace bf
