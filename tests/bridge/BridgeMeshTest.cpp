/*
 * Draws strokes in a test scene and checks the bridge geometry built from them, down to vertex
 * order, triangle indices and materials. Each placed point brings its own deck and wall objects,
 * which stay empty until the following point gives the segment a far end; the back face sits at
 * the first point and the front face moves along with the newest one. Building happens in the
 * frame after a placement, so the tests step the scene between drawing and reading the meshes.
 * Expected corners are taken from the points' left and right markers.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/BridgeTestScene.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/Renderer.h"

namespace bf {
namespace {

using bridgetest::BridgeScene;
using bridgetest::LeftOf;
using bridgetest::Line;
using bridgetest::MeshOf;
using bridgetest::RightOf;

// Where the pointer goes down. The press itself lays no point: drawing from here to one position
// leaves exactly one point in the list.
const glm::vec3 kPress{0.0f, 0.0f, -5.0f};
constexpr float kDepth = 0.5f;

// The lower edge of a face lies straight below its upper one along world y, whichever way the
// point is turned: a corner at y 0 has its partner at y -0.5.
glm::vec3 Down(glm::vec3 p) { return p - glm::vec3(0.0f, kDepth, 0.0f); }

const Mesh& MeshData(const Ref<Object>& object) { return *object->GetComponent<MeshFilter>()->SharedMesh(); }
// Returns the shared pointer, so the comparisons ask whether two objects use the very same
// material, not whether two materials look alike.
const std::shared_ptr<Material>& MaterialOf(const Ref<Object>& object)
{
    return object->GetComponent<Renderer>()->material;
}

// What the build left in the object's own mesh is exactly what it computed.
void ExpectLoaded(const Ref<Object>& object)
{
    const ProceduralMesh& pm = MeshOf(object);
    const Mesh& mesh = MeshData(object);
    EXPECT_EQ(mesh.vertices, pm.vertices);
    EXPECT_EQ(mesh.triangles, std::vector<int>(pm.triangles.begin(), pm.triangles.end()));
    EXPECT_TRUE(mesh.normals.empty());
    EXPECT_TRUE(mesh.colors.empty());
}

// The visible side of triangle t: (b - a) x (c - a), normalised.
glm::vec3 Facing(const ProceduralMesh& pm, size_t t)
{
    // Corner order decides the sign: swapping two indices of a triangle turns the result round, so
    // this catches wrong winding as well as wrong positions.
    const glm::vec3 a = pm.vertices[size_t(pm.triangles[t * 3])];
    const glm::vec3 b = pm.vertices[size_t(pm.triangles[t * 3 + 1])];
    const glm::vec3 c = pm.vertices[size_t(pm.triangles[t * 3 + 2])];
    return glm::normalize(glm::cross(b - a, c - a));
}

TEST(BridgeMesh, OnePointBuildsNothing)
{
    BridgeScene b;
    GameManager& m = b.M();
    b.DrawFrom(kPress, {{0.0f, 0.0f, -3.0f}});
    ASSERT_EQ(m.pointPrefabs.size(), 1u);
    // Waiting alone must not start a build while there is no second point.
    b.ctx.Step(5);
    for (const Ref<Object>& o : {m.backFaceMesh, m.frontFaceMesh, m.topBottomMeshList[0], m.leftRighMeshList[0]}) {
        EXPECT_FALSE(MeshOf(o).isDrawn);
        EXPECT_TRUE(MeshOf(o).vertices.empty());
    }
}

TEST(BridgeMesh, TwoPointsBuildFacesDeckAndWallsInTheNextFrame)
{
    BridgeScene b;
    GameManager& m = b.M();
    b.DrawFrom(kPress, {{0.0f, 0.0f, -3.0f}, {1.0f, 0.0f, -1.5f}});
    ASSERT_EQ(m.pointPrefabs.size(), 2u);
    const Ref<Object> deck = m.topBottomMeshList[0];
    const Ref<Object> walls = m.leftRighMeshList[0];
    // The placement's own frame built nothing from the new point.
    EXPECT_FALSE(MeshOf(deck).isDrawn);
    EXPECT_FALSE(MeshOf(m.frontFaceMesh).isDrawn);

    b.ctx.Step();
    const Ref<Object>& p0 = m.pointPrefabs[0];
    const Ref<Object>& p1 = m.pointPrefabs[1];
    // Read after the step, because the markers reach the bridge width only after the placement
    // frame; earlier values would not match the built corners.
    const glm::vec3 l0 = LeftOf(p0), r0 = RightOf(p0), l1 = LeftOf(p1), r1 = RightOf(p1);

    const ProceduralMesh& back = MeshOf(m.backFaceMesh);
    EXPECT_TRUE(back.isDrawn && back.isMeshDataFilled);
    EXPECT_EQ(back.vertices, (std::vector<glm::vec3>{l0, r0, Down(l0), Down(r0)}));
    EXPECT_EQ(back.triangles, (std::vector<int32_t>{0, 3, 2, 0, 1, 3}));
    EXPECT_EQ(MaterialOf(m.backFaceMesh), m.frontFaceMaterial);

    const ProceduralMesh& top = MeshOf(deck);
    EXPECT_TRUE(top.isDrawn && top.isMeshDataFilled);
    EXPECT_EQ(top.vertices, (std::vector<glm::vec3>{l0, r0, l1, r1}));
    // The triangles are l1, r0, r1 and r0, l1, l0: two halves of the quad sharing the diagonal
    // from r0 to l1.
    EXPECT_EQ(top.triangles, (std::vector<int32_t>{2, 1, 3, 1, 2, 0}));
    EXPECT_EQ(MaterialOf(deck), MaterialOf(m.meshPrefab));  // the deck keeps the template's

    const ProceduralMesh& sides = MeshOf(walls);
    EXPECT_TRUE(sides.isDrawn && sides.isMeshDataFilled);
    EXPECT_EQ(sides.vertices,
              (std::vector<glm::vec3>{l0, l1, Down(l0), Down(l1), r0, r1, Down(r0), Down(r1)}));
    // The right wall mirrors the left. Adding 4 to the left triangle 2, 1, 3 gives 6, 5, 7, and
    // the right wall lists those corners backwards as 7, 5, 6, which turns its visible side the
    // other way.
    EXPECT_EQ(sides.triangles, (std::vector<int32_t>{2, 1, 3, 1, 2, 0, 7, 5, 6, 4, 6, 5}));
    EXPECT_EQ(MaterialOf(walls), m.sideWallMaterial);

    const ProceduralMesh& front = MeshOf(m.frontFaceMesh);
    EXPECT_TRUE(front.isDrawn && front.isMeshDataFilled);
    EXPECT_EQ(front.vertices, (std::vector<glm::vec3>{l1, r1, Down(l1), Down(r1)}));
    EXPECT_EQ(front.triangles, (std::vector<int32_t>{0, 3, 2, 0, 1, 3}));
    EXPECT_EQ(MaterialOf(m.frontFaceMesh), m.frontFaceMaterial);

    for (const Ref<Object>& o : {m.backFaceMesh, deck, walls, m.frontFaceMesh}) {
        ExpectLoaded(o);
        EXPECT_EQ(MeshOf(o).manager.Get(), &m);
    }
    // The newest point's segment objects wait for the next point.
    EXPECT_FALSE(MeshOf(m.topBottomMeshList[1]).isDrawn);
    EXPECT_FALSE(MeshOf(m.leftRighMeshList[1]).isDrawn);

    // Point 1 faces point 0; point 0 keeps the template's rotation. The deck is 2 wide.
    const glm::vec3 back01 = glm::normalize(p0->transform.GetPosition() - p1->transform.GetPosition());
    EXPECT_NEAR(glm::dot(p1->transform.Forward(), back01), 1.0f, 1e-5f);
    EXPECT_EQ(p0->transform.GetRotation(), m.pointPrefab->transform.localRotation);
    EXPECT_NEAR(glm::distance(l1, r1), 2.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(l0, r0), 2.0f, 1e-5f);
}

TEST(BridgeMesh, AThirdPointAddsOneSegmentAndMovesTheFrontFace)
{
    BridgeScene b;
    GameManager& m = b.M();
    b.DrawFrom(kPress, {{0.0f, 0.0f, -3.0f}, {0.0f, 0.0f, -1.5f}});
    b.ctx.Step();
    // The versions are taken before the third point so that equal values afterwards show that the
    // finished pieces were not loaded again, not merely that they were rebuilt with the same
    // numbers.
    const uint64_t backVersion = MeshData(m.backFaceMesh).Version();
    const uint64_t deckVersion = MeshData(m.topBottomMeshList[0]).Version();
    const uint64_t wallVersion = MeshData(m.leftRighMeshList[0]).Version();
    const std::vector<glm::vec3> deck0 = MeshOf(m.topBottomMeshList[0]).vertices;

    ASSERT_TRUE(b.HoldUntilPlaced(b.Pixel({1.5f, 0.0f, 0.0f})));
    b.ctx.Step();
    // Fetched after the placement, because the list grows with a new point and references taken
    // before might no longer be valid.
    const Ref<Object>& p1 = m.pointPrefabs[1];
    const Ref<Object>& p2 = m.pointPrefabs[2];
    // Segment i runs from point i to point i + 1, so the third point completes segment 1, while
    // the objects at index 2 wait for a fourth.
    EXPECT_EQ(MeshOf(m.topBottomMeshList[1]).vertices,
              (std::vector<glm::vec3>{LeftOf(p1), RightOf(p1), LeftOf(p2), RightOf(p2)}));
    EXPECT_TRUE(MeshOf(m.leftRighMeshList[1]).isDrawn);
    EXPECT_FALSE(MeshOf(m.topBottomMeshList[2]).isDrawn);
    EXPECT_EQ(MeshOf(m.frontFaceMesh).vertices,
              (std::vector<glm::vec3>{LeftOf(p2), RightOf(p2), Down(LeftOf(p2)), Down(RightOf(p2))}));

    EXPECT_EQ(MeshData(m.backFaceMesh).Version(), backVersion);
    EXPECT_EQ(MeshData(m.topBottomMeshList[0]).Version(), deckVersion);
    EXPECT_EQ(MeshData(m.leftRighMeshList[0]).Version(), wallVersion);
    EXPECT_EQ(MeshOf(m.topBottomMeshList[0]).vertices, deck0);

    // The front face alone is rebuilt every frame.
    const uint64_t frontVersion = MeshData(m.frontFaceMesh).Version();
    const uint64_t deck1Version = MeshData(m.topBottomMeshList[1]).Version();
    b.ctx.Step();
    EXPECT_GT(MeshData(m.frontFaceMesh).Version(), frontVersion);
    EXPECT_EQ(MeshData(m.topBottomMeshList[1]).Version(), deck1Version);
}

// Segment 1 and the front face lie between points that both face their predecessors.
TEST(BridgeMesh, DeckFacesUpWallsFaceOutwardAndTheFrontFaceForward)
{
    struct Case {
        const char* name;
        glm::vec3 start;
        glm::vec3 direction;
    };
    const Case cases[] = {
        {"towards the enemy", {0, 0, -2}, {0, 0, 1}},
        {"towards the player", {0, 0, 5}, {0, 0, -1}},
        {"across to the right", {-4, 0, 2}, {1, 0, 0}},
        {"across to the left", {4, 0, 2}, {-1, 0, 0}},
        {"on a diagonal", {-3, 0, -1}, {1, 0, 1}},
        {"on a steep diagonal", {3, 0, -1}, {-1, 0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BridgeScene b;
        GameManager& m = b.M();
        b.DrawFrom(kPress, Line(c.start, c.direction, 3));
        ASSERT_EQ(m.pointPrefabs.size(), 3u);
        b.ctx.Step();
        const glm::vec3 forward = glm::normalize(c.direction);
        const glm::vec3 p1 = m.pointPrefabs[1]->transform.GetPosition();
        // Outward is worked out from the point's own markers, so the same checks serve every
        // drawing direction. The markers must lie square to the line of travel, or the wall checks
        // below would mean little.
        const glm::vec3 outLeft = glm::normalize(LeftOf(m.pointPrefabs[1]) - p1);
        const glm::vec3 outRight = glm::normalize(RightOf(m.pointPrefabs[1]) - p1);
        ASSERT_NEAR(glm::dot(outLeft, forward), 0.0f, 1e-4f);

        const ProceduralMesh& deck = MeshOf(m.topBottomMeshList[1]);
        for (size_t t = 0; t < 2; ++t) {
            // A value above 0.999 allows a tilt of about 2.5 degrees.
            EXPECT_GT(Facing(deck, t).y, 0.999f) << "deck triangle " << t;
        }
        const ProceduralMesh& walls = MeshOf(m.leftRighMeshList[1]);
        for (size_t t = 0; t < 2; ++t) {
            EXPECT_GT(glm::dot(Facing(walls, t), outLeft), 0.999f) << "left wall triangle " << t;
            EXPECT_GT(glm::dot(Facing(walls, t + 2), outRight), 0.999f) << "right wall triangle " << t;
        }
        const ProceduralMesh& front = MeshOf(m.frontFaceMesh);
        for (size_t t = 0; t < 2; ++t) {
            EXPECT_GT(glm::dot(Facing(front, t), forward), 0.999f) << "front face triangle " << t;
        }
    }
}

TEST(BridgeMesh, AfterDestroyBridgeTheNextDrawingGetsAFreshBackFace)
{
    BridgeScene b;
    GameManager& m = b.M();
    b.DrawFrom(kPress, {{0.0f, 0.0f, -3.0f}, {0.0f, 0.0f, -1.5f}});
    b.ctx.Step();
    // A copy of the handle, because the manager's own member is given a new object for the next
    // drawing; the copy tests false once the old object is destroyed.
    const Ref<Object> oldBack = m.backFaceMesh;
    ASSERT_TRUE(MeshOf(oldBack).isDrawn);
    b.Release(bridgetest::kScreenCentre);  // over the draw area only: discarded
    EXPECT_FALSE(oldBack);

    b.DrawFrom({0.0f, 0.0f, 23.0f}, {{2.0f, 0.0f, 21.0f}, {2.0f, 0.0f, 19.5f}});
    b.ctx.Step();
    const Ref<Object>& first = m.pointPrefabs[0];
    EXPECT_EQ(MeshOf(m.backFaceMesh).vertices,
              (std::vector<glm::vec3>{LeftOf(first), RightOf(first), Down(LeftOf(first)), Down(RightOf(first))}));
}

TEST(BridgePoint, MarkersMoveToBridgeWidthBeforeTheFirstBuildAndHide)
{
    for (const float width : {1.0f, 1.5f}) {
        SCOPED_TRACE(width);
        BridgeScene b;
        GameManager& m = b.M();
        // Set on the template before drawing, because the points are cloned from it.
        m.pointPrefab->GetComponent<Point>()->bridgeWidth = width;
        b.DrawFrom(kPress, {{0.0f, 0.0f, -3.0f}});
        const Point& placed = *m.pointPrefabs[0]->GetComponent<Point>();
        // In its placement frame the clone still has the template's marker places, shown.
        EXPECT_EQ(placed.leftPoint->transform.localPosition, glm::vec3(-3.0f, 0.0f, 0.0f));
        EXPECT_TRUE(placed.leftPoint->GetComponent<Renderer>()->enabled);

        b.HoldUntilPlaced(b.Pixel({0.0f, 0.0f, -1.5f}));
        EXPECT_EQ(placed.leftPoint->transform.localPosition, glm::vec3(-width, 0.0f, 0.0f));
        EXPECT_EQ(placed.rightPoint->transform.localPosition, glm::vec3(width, 0.0f, 0.0f));
        EXPECT_FALSE(placed.leftPoint->GetComponent<Renderer>()->enabled);
        EXPECT_FALSE(placed.rightPoint->GetComponent<Renderer>()->enabled);
        b.ctx.Step();
        const ProceduralMesh& deck = MeshOf(m.topBottomMeshList[0]);
        // Vertices 2 and 3 are the far corners, at the newest point. For width 1.5 its markers
        // stand at -1.5 and 1.5, so the corners are 3 apart, which shows that they had moved
        // before the deck was built.
        EXPECT_NEAR(glm::distance(deck.vertices[2], deck.vertices[3]), 2.0f * width, 1e-5f);
    }
}

}  // namespace
}  // namespace bf
