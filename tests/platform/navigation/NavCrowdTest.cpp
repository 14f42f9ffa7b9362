/*
 * Tests a crowd of agents on navigation meshes baked on the spot from small test levels: how
 * agents walk, stop, resume, warp, climb and keep apart, and which calls are refused. The usual
 * path is to bake a mesh, build a crowd on it, add agents, set destinations, then step time and
 * check where the agents are. Time passes for a crowd only through Update with one fixed step, so
 * results do not depend on the clock. The last test plays a busy scene twice and compares the raw
 * bits of the positions.
 */
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "platform/navigation/NavCrowd.h"
#include "platform/navigation/NavTestLevels.h"

namespace bf {
namespace {

constexpr float kDt = 1.0f / 60.0f;

// Checks with EXPECT because ASSERT can only be used in a function that returns void. A failed
// bake fails the test with its error text and gives null.
std::unique_ptr<NavMesh> Bake(const NavGeometry& geometry, float agentRadius = 0.5f)
{
    NavMeshSettings settings;
    settings.agentRadius = agentRadius;
    auto baked = NavMesh::Bake(geometry, settings);
    EXPECT_TRUE(baked) << baked.ErrorText();
    std::unique_ptr<NavMesh> mesh = baked ? std::move(baked).Value() : nullptr;
    return mesh;
}

// Leaves y out, so that arrival is judged on the ground plan and height can be checked apart, with
// a tolerance of its own.
float HorizontalDistance(const glm::vec3& a, const glm::vec3& b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

void Simulate(NavCrowd& crowd, float seconds)
{
    // The quotient is cut to a whole number, so a run can be one step shorter than expected: kDt
    // is rounded slightly up as a float, 1.0f / kDt comes out just under 60, and one second makes
    // 59 steps.
    for (int i = 0; i < int(seconds / kDt); i++)
        crowd.Update(kDt);
}

class NavCrowdOnFlatGround : public ::testing::Test {
protected:
    // The mesh must stay declared before the crowd: members are built in this order, and the
    // crowd's initializer dereferences the mesh. They are destroyed in reverse, so the mesh also
    // outlives the crowd.
    std::unique_ptr<NavMesh> mesh = Bake(test::FlatGround(30, 30));
    NavCrowd crowd{*mesh, 16, 0.5f};
};

TEST_F(NavCrowdOnFlatGround, AgentReachesItsDestinationAndSettles)
{
    NavAgentId agent = crowd.AddAgent({-10, 0, -10}, NavAgentParams{});
    ASSERT_FALSE(agent.IsNone());
    ASSERT_TRUE(crowd.SetDestination(agent, {10, 0, 8}));
    crowd.Update(kDt);
    Simulate(crowd, 0.5f);
    EXPECT_GT(glm::length(crowd.GetVelocity(agent)), 2.0f) << "walking at close to its 3.5 top speed";
    // The straight way is about 26.9 long (20 along x, 18 along z), some 8 seconds at 3.5, which
    // leaves the rest of the time for settling.
    Simulate(crowd, 15.0f);
    glm::vec3 at = crowd.GetPosition(agent);
    EXPECT_LT(HorizontalDistance(at, {10, 0, 8}), 0.1f);
    EXPECT_NEAR(at.y, 0.0f, 0.2f);
    EXPECT_LT(glm::length(crowd.GetVelocity(agent)), 0.05f);
}

TEST_F(NavCrowdOnFlatGround, StoppedAgentStaysPutEvenWhenGivenANewDestinationUntilResumed)
{
    NavAgentId agent = crowd.AddAgent({-10, 0, 0}, NavAgentParams{});
    crowd.SetDestination(agent, {10, 0, 0});
    Simulate(crowd, 1.0f);
    crowd.Stop(agent);
    EXPECT_TRUE(crowd.IsStopped(agent));
    EXPECT_EQ(crowd.GetVelocity(agent), glm::vec3(0.0f));
    const glm::vec3 stoppedAt = crowd.GetPosition(agent);
    // More than 2 units covered in about a second shows that the agent was really walking when
    // Stop came.
    EXPECT_GT(stoppedAt.x, -8.0f);

    Simulate(crowd, 1.0f);
    // A stopped agent accepts the destination but does not act on it. The position is compared for
    // exact equality below, so even a slow drift would fail.
    EXPECT_TRUE(crowd.SetDestination(agent, {0, 0, 10}));
    Simulate(crowd, 2.0f);
    EXPECT_EQ(crowd.GetPosition(agent), stoppedAt);
    EXPECT_EQ(crowd.GetVelocity(agent), glm::vec3(0.0f));

    crowd.Resume(agent);
    EXPECT_FALSE(crowd.IsStopped(agent));
    Simulate(crowd, 10.0f);
    EXPECT_LT(HorizontalDistance(crowd.GetPosition(agent), {0, 0, 10}), 0.1f) << "the latest destination";
}

TEST_F(NavCrowdOnFlatGround, DestinationOffTheMeshGoesToTheNearestPointOnIt)
{
    NavAgentId agent = crowd.AddAgent({0, 0, 0}, NavAgentParams{});
    // The ground ends at x = 15; the mesh stops the agent radius inside that, rounded up to whole
    // cells (3 x 0.2), give or take the border simplification (1.3 cells).
    ASSERT_TRUE(crowd.SetDestination(agent, {25, 3, 4}));
    std::optional<glm::vec3> destination = crowd.GetDestination(agent);
    ASSERT_TRUE(destination);
    // The edge at 15 less 3 cells of 0.2 gives 14.4, and 1.3 cells of 0.2 give the tolerance of
    // 0.26.
    EXPECT_NEAR(destination->x, 14.4f, 0.26f);
    EXPECT_NEAR(destination->z, 4.0f, 0.25f);
    EXPECT_NEAR(destination->y, 0.0f, 0.2f);
    Simulate(crowd, 10.0f);
    // The mesh border repels the agent a little, so it settles just short of a point on the border.
    EXPECT_LT(HorizontalDistance(crowd.GetPosition(agent), *destination), 0.2f);

    // Beyond reach: refused, and the agent keeps the destination it had.
    EXPECT_FALSE(crowd.SetDestination(agent, {100, 0, 0}));
    EXPECT_EQ(crowd.GetDestination(agent), destination);
}

TEST(NavCrowd, AgentsCrossingHeadOnNeverPassThroughEachOther)
{
    // A corridor 4 wide, 3 once eroded by the radius: room to sidestep, but only just.
    std::unique_ptr<NavMesh> mesh = Bake(test::FlatGround(30, 4));
    struct Case {
        const char* name;
        float offset;  // of the second agent's line
        float speedB;
    };
    const Case cases[] = {{"same line", 0.0f, 3.5f}, {"nearly the same line", 0.05f, 3.5f}, {"one faster", 0.0f, 5.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new crowd, so no agent is left over from the one before; the baked mesh
        // is shared.
        NavCrowd crowd(*mesh, 4, 0.5f);
        NavAgentParams b;
        b.maxSpeed = c.speedB;
        NavAgentId left = crowd.AddAgent({-10, 0, 0}, NavAgentParams{});
        NavAgentId right = crowd.AddAgent({10, 0, c.offset}, b);
        crowd.SetDestination(left, {10, 0, 0});
        crowd.SetDestination(right, {-10, 0, c.offset});
        float closest = 1e9f;
        for (int i = 0; i < int(15.0f / kDt); i++) {
            crowd.Update(kDt);
            // Measured after every step, because agents that had walked through each other would
            // still end up at the right places.
            closest = std::min(closest, HorizontalDistance(crowd.GetPosition(left), crowd.GetPosition(right)));
        }
        EXPECT_GT(closest, 1.0f - 0.05f) << "never closer than the sum of the radii";
        EXPECT_LT(HorizontalDistance(crowd.GetPosition(left), {10, 0, 0}), 0.3f);
        EXPECT_LT(HorizontalDistance(crowd.GetPosition(right), {-10, 0, c.offset}), 0.3f);
    }
}

TEST(NavCrowd, AgentClimbsTheRampOntoAnIsland)
{
    std::unique_ptr<NavMesh> mesh = Bake(test::IslandLevel(), 0.4f);
    NavCrowd crowd(*mesh, 4, 0.4f);
    NavAgentId agent = crowd.AddAgent({0, 0, 5}, NavAgentParams{});
    ASSERT_TRUE(crowd.SetDestination(agent, {test::kIslandX, test::kIslandHeight, 1}));
    Simulate(crowd, 20.0f);
    glm::vec3 at = crowd.GetPosition(agent);
    // The height plays no part in this distance, so the 0 passed for y does no harm; the next
    // check shows that the agent is really up on the island.
    EXPECT_LT(HorizontalDistance(at, {test::kIslandX, 0, 1}), 0.2f);
    EXPECT_NEAR(at.y, test::kIslandHeight, 0.2f);
}

TEST_F(NavCrowdOnFlatGround, WarpMovesAtOnceAndKeepsTheDestination)
{
    NavAgentId agent = crowd.AddAgent({-10, 0, 0}, NavAgentParams{});
    NavAgentId other = crowd.AddAgent({-10, 0, 5}, NavAgentParams{});
    crowd.SetDestination(agent, {10, 0, 0});
    Simulate(crowd, 1.0f);
    // The warp lands about 7.1 from the destination. No new destination is set afterwards, so the
    // final arrival check can only pass if the old one survived the jump.
    ASSERT_TRUE(crowd.Warp(agent, {5, 0, -5}));
    EXPECT_TRUE(crowd.IsValid(agent));
    EXPECT_LT(HorizontalDistance(crowd.GetPosition(agent), {5, 0, -5}), 1e-3f);
    EXPECT_LT(HorizontalDistance(crowd.GetPosition(other), {-10, 0, 5}), 1e-3f) << "the other agent is untouched";

    const glm::vec3 before = crowd.GetPosition(agent);
    EXPECT_FALSE(crowd.Warp(agent, {100, 0, 0}));
    EXPECT_EQ(crowd.GetPosition(agent), before);
    Simulate(crowd, 6.0f);
    EXPECT_LT(HorizontalDistance(crowd.GetPosition(agent), {10, 0, 0}), 0.1f);
}

TEST(NavCrowd, AddAgentRefusesAFullCrowdAndPointsOffTheMeshAndIdsOutliveTheirAgents)
{
    std::unique_ptr<NavMesh> mesh = Bake(test::FlatGround(30, 30));
    NavCrowd crowd(*mesh, 2, 0.5f);
    // The ground reaches 15 from the centre, so z = 40 is far outside it. Neither refusal may use
    // up one of the crowd's two places, or the two agents added next would not both fit.
    EXPECT_TRUE(crowd.AddAgent({0, 0, 40}, NavAgentParams{}).IsNone()) << "off the mesh";
    EXPECT_TRUE(crowd.AddAgent({0, 5, 0}, NavAgentParams{}).IsNone()) << "too high above it";
    NavAgentId a = crowd.AddAgent({0, 0, 0}, NavAgentParams{});
    NavAgentId b = crowd.AddAgent({3, 0, 0}, NavAgentParams{});
    EXPECT_FALSE(a.IsNone());
    EXPECT_FALSE(b.IsNone());
    EXPECT_TRUE(crowd.AddAgent({6, 0, 0}, NavAgentParams{}).IsNone()) << "full";
    EXPECT_EQ(crowd.AgentCount(), 2);

    crowd.RemoveAgent(a);
    // Removing the same agent a second time must do nothing.
    crowd.RemoveAgent(a);
    EXPECT_FALSE(crowd.IsValid(a));
    // The new agent takes over the freed slot, so its index equals the old one, yet the ids
    // differ. That difference keeps the stale id from reaching the new agent: setting a
    // destination through it fails, stopping through it does not stop c, and its position reads as
    // zero, not as c's -3.
    NavAgentId c = crowd.AddAgent({-3, 0, 0}, NavAgentParams{});
    EXPECT_EQ(c.index, a.index);
    EXPECT_NE(c, a);
    EXPECT_FALSE(crowd.SetDestination(a, {5, 0, 5}));
    crowd.Stop(a);
    EXPECT_FALSE(crowd.IsStopped(c));
    EXPECT_EQ(crowd.GetPosition(a), glm::vec3(0.0f));
    EXPECT_LT(HorizontalDistance(crowd.GetPosition(c), {-3, 0, 0}), 1e-3f);
    EXPECT_EQ(crowd.AgentCount(), 2);
}

// Plays 600 steps with 24 agents and returns the bits of every position after every step: 24 x 3 x
// 600 = 43200 words. Generator, mesh and crowd are made anew here, so nothing carries over from
// one run to the next.
std::vector<uint32_t> RunCrowdScene()
{
    std::unique_ptr<NavMesh> mesh = Bake(test::IslandLevel(), 0.4f);
    NavCrowd crowd(*mesh, 32, 0.4f);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> x(-18, 18), z(-13, 13);
    std::vector<NavAgentId> agents;
    for (int i = 0; i < 24; i++) {
        NavAgentParams params;
        params.radius = 0.4f;
        params.maxSpeed = 2.0f + float(i % 3);
        // Braces evaluate their items from left to right, so x is drawn before z. In a plain
        // argument list that order would be left to the compiler.
        agents.push_back(crowd.AddAgent({x(random), 0, z(random)}, params));
    }
    std::vector<uint32_t> bits;
    for (int frame = 0; frame < 600; frame++) {
        // New destinations come at steps 0, 120, 240, 360 and 480, about every two seconds, so
        // many agents are turned around on the way.
        if (frame % 120 == 0)
            for (NavAgentId agent : agents)
                crowd.SetDestination(agent, {x(random), 0, z(random)});
        crowd.Update(kDt);
        for (NavAgentId agent : agents) {
            glm::vec3 p = crowd.GetPosition(agent);
            // Compared as bits, since float equality would let 0 and -0 pass as the same.
            uint32_t u[3];
            std::memcpy(u, &p, sizeof u);
            bits.insert(bits.end(), u, u + 3);
        }
    }
    return bits;
}

TEST(NavCrowd, SameCallsGiveBitIdenticalPositions)
{
    std::vector<uint32_t> a = RunCrowdScene();
    std::vector<uint32_t> b = RunCrowdScene();
    EXPECT_EQ(a, b);
    // Two empty recordings would be equal too.
    EXPECT_FALSE(a.empty());
}

}  // namespace
}  // namespace bf
