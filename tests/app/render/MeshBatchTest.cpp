#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "app/render/MeshBatch.h"
#include "platform/render/Primitives.h"

namespace bf {
namespace {

std::shared_ptr<Mesh> Box()
{
    return MakeBox(glm::vec3(1.0f));
}

glm::mat4 At(float x) { return glm::translate(glm::mat4(1.0f), glm::vec3(x, 0.0f, 0.0f)); }

// A bridge of three planks, offered frame after frame as the renderer offers its single meshes.
class MeshBatchTest : public ::testing::Test {
public:
    std::vector<std::shared_ptr<Mesh>> planks{Box(), Box(), Box()};
    std::vector<MeshBatch::Part> parts;
    MeshBatch batch;

    void SetUp() override
    {
        for (size_t i = 0; i < planks.size(); ++i) {
            parts.push_back({planks[i].get(), At(float(i)), glm::vec4(1.0f)});
        }
    }
    // Offers the parts for `frames` frames; what the last frame took.
    std::vector<bool> Offer(int frames = 1)
    {
        std::vector<bool> taken;
        for (int i = 0; i < frames; ++i) {
            taken = batch.Offer(parts);
        }
        return taken;
    }
    size_t MergedTriangles() const { return batch.Merged().triangles.size() / 3; }
    size_t PlankTriangles() const { return planks[0]->triangles.size() / 3; }
};

TEST_F(MeshBatchTest, PartsThatStandStillAreMergedOnceAndThenLeftAlone)
{
    EXPECT_EQ(Offer(), (std::vector<bool>{false, false, false})) << "first seen: not known to stand still yet";
    EXPECT_EQ(Offer(), (std::vector<bool>{true, true, true}));
    EXPECT_TRUE(batch.Rebuilt());
    EXPECT_EQ(MergedTriangles(), 3 * PlankTriangles());
    const uint64_t version = batch.Merged().Version();
    Offer(5);
    EXPECT_FALSE(batch.Rebuilt());
    EXPECT_EQ(batch.Merged().Version(), version) << "a steady bridge is not uploaded again";
}

TEST_F(MeshBatchTest, TheMergedMeshFollowsEveryChangeOfWhatGoesIn)
{
    struct Case {
        const char* what;
        std::function<void(MeshBatchTest&)> change;
        size_t partsAfter;
    };
    const std::vector<Case> cases = {
        {"a point removed", [](MeshBatchTest& t) { t.parts.erase(t.parts.begin() + 1); }, 2},
        {"a point added",
         [](MeshBatchTest& t) {
             t.planks.push_back(Box());
             t.parts.push_back({t.planks.back().get(), At(3.0f), glm::vec4(1.0f)});
         },
         4},
        {"a point moved", [](MeshBatchTest& t) { t.parts[0].model = At(-1.0f); }, 3},
        {"a point recoloured", [](MeshBatchTest& t) { t.parts[2].color = glm::vec4(1.0f, 0.0f, 0.0f, 1.0f); }, 3},
        {"a point's mesh rebuilt",
         [](MeshBatchTest& t) { *t.planks[1] = *MakeBox(glm::vec3(2.0f)); }, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        planks = {Box(), Box(), Box()};
        parts.clear();
        batch = MeshBatch();
        SetUp();
        Offer(2);
        ASSERT_EQ(batch.PartCount(), 3u);
        const uint64_t version = batch.Merged().Version();
        c.change(*this);
        Offer(2);  // the changed part stands still again from the second frame on
        EXPECT_NE(batch.Merged().Version(), version) << "the merged mesh is stale";
        EXPECT_EQ(batch.PartCount(), c.partsAfter);
        EXPECT_EQ(MergedTriangles(), c.partsAfter * PlankTriangles());
        // The merged corners are where the parts put them.
        for (const MeshBatch::Part& p : parts) {
            const glm::vec3 corner = glm::vec3(p.model * glm::vec4(p.mesh->vertices[0], 1.0f));
            bool found = false;
            for (const glm::vec3& v : batch.Merged().vertices) {
                found = found || glm::all(glm::equal(v, corner));
            }
            EXPECT_TRUE(found);
        }
    }
}

TEST_F(MeshBatchTest, APartThatMovesEveryFrameStaysOutAndCostsNoRebuild)
{
    Offer(2);
    int rebuilds = 0;
    for (int frame = 0; frame < 10; ++frame) {
        parts[1].model = At(1.0f + 0.1f * float(frame + 1));
        const std::vector<bool> taken = batch.Offer(parts);
        EXPECT_FALSE(taken[1]);
        rebuilds += batch.Rebuilt();
    }
    EXPECT_EQ(rebuilds, 1) << "once, when it left";
    EXPECT_EQ(batch.PartCount(), 2u);
}

TEST_F(MeshBatchTest, AMirroredPartKeepsTheSideItShows)
{
    parts.resize(1);
    parts[0].model = glm::scale(glm::mat4(1.0f), glm::vec3(-1.0f, 1.0f, 1.0f));
    Offer(2);
    const Mesh& merged = batch.Merged();
    const Mesh& plank = *planks[0];
    ASSERT_EQ(merged.triangles.size(), plank.triangles.size());
    // The first triangle's face turns with the mirror, so it faces the same way out of the box.
    const auto faceOf = [](const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
        return glm::normalize(glm::cross(b - a, c - a));
    };
    const glm::vec3 a = plank.vertices[size_t(plank.triangles[0])];
    const glm::vec3 b = plank.vertices[size_t(plank.triangles[1])];
    const glm::vec3 c = plank.vertices[size_t(plank.triangles[2])];
    const glm::vec3 centre = (a + b + c) / 3.0f;
    const glm::vec3 out = faceOf(a, b, c);
    const glm::vec3 mergedFace = faceOf(merged.vertices[0], merged.vertices[1], merged.vertices[2]);
    const glm::vec3 mergedCentre = (merged.vertices[0] + merged.vertices[1] + merged.vertices[2]) / 3.0f;
    EXPECT_GT(glm::dot(mergedFace, mergedCentre), 0.0f) << "faces away from the box's centre, as before";
    EXPECT_GT(glm::dot(out, centre), 0.0f);
}

}  // namespace
}  // namespace bf
