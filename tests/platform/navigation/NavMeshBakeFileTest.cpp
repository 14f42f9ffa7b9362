/*
 * Tests a file of navigation meshes baked ahead by the build, which a cache can copy from instead
 * of baking at start. Entries are recorded from real bakes, written under a build id, and the file
 * is then named to NavMeshCache through a static call that affects the whole process. A cache's
 * two counters tell where a mesh came from: its own store or the file. In every case the tile must
 * equal that of a fresh bake byte for byte, so a refused file costs time but never changes the
 * mesh.
 */
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <DetourNavMesh.h>
#include <gtest/gtest.h>

#include "platform/navigation/NavMeshBakeFile.h"
#include "platform/navigation/NavMeshCache.h"
#include "platform/navigation/NavTestLevels.h"
#include "support/Fixtures.h"

namespace bf {
namespace {

constexpr const char* kBuild = "0123456789abcdef0123456789abcdef01234567";

// Used both for recording and for looking up. The settings are part of what identifies a bake, so
// the two sides must agree for the file to give a hit.
NavMeshSettings LevelSettings()
{
    NavMeshSettings settings;
    settings.agentRadius = 0.4f;
    settings.agentHeight = 1.0f;
    return settings;
}

// The entries the build's baker would keep for these inputs, baked through a cache as a start bakes.
std::vector<NavMeshBakeFile::Entry> Recorded(const std::vector<NavGeometry>& inputs)
{
    std::vector<NavMeshBakeFile::Entry> recorded;
    NavMeshCache::RecordBakes(&recorded);
    NavMeshCache cache;
    for (const NavGeometry& g : inputs) {
        EXPECT_TRUE(cache.Bake(g, LevelSettings()));
    }
    // The recorder holds a pointer to the local vector, so it has to be cleared before this
    // function returns.
    NavMeshCache::RecordBakes(nullptr);
    return recorded;
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    // Binary mode keeps line ends as they are, and opening for output drops any earlier content.
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before anyone reads the file.
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// The island level with a second, smaller ground beside it: another input for the same file.
NavGeometry SecondLevel()
{
    NavGeometry g = test::FlatGround(20.0f, 20.0f);
    g.AddBox(test::At({0, 0.5f, 0}), {4, 1, 4});
    return g;
}

class NavMeshBakeFileTest : public ::testing::Test {
protected:
    // The file in use is set for the whole process and would outlast the test, leaving later tests
    // with a path into this test's temporary folder.
    void TearDown() override { NavMeshCache::UseBakedFile("", ""); }
    // Declared before the path, which is built from it.
    fixture::TempDir dir;
    std::string path = dir / NavMeshBakeFile::kFileName;
};

TEST_F(NavMeshBakeFileTest, AStartCopiesTheBuildsMeshAndItSteersExactlyAsAFreshBake)
{
    // The wanted level is recorded second, so taking simply the first entry of the file would fail
    // the comparison below.
    const auto entries = Recorded({SecondLevel(), test::IslandLevel()});
    ASSERT_EQ(entries.size(), 2u);
    ASSERT_TRUE(NavMeshBakeFile::Write(path, entries, kBuild));
    NavMeshCache::UseBakedFile(path, kBuild);

    NavMeshCache cache;
    auto copied = cache.Bake(test::IslandLevel(), LevelSettings());
    ASSERT_TRUE(copied) << copied.ErrorText();
    EXPECT_EQ(cache.BakedFileHits(), 1);
    EXPECT_EQ(cache.Hits(), 0);

    auto fresh = NavMesh::Bake(test::IslandLevel(), LevelSettings());
    ASSERT_TRUE(fresh) << fresh.ErrorText();
    // Dereferenced down to the bytes; comparing the data pointers themselves would only ask
    // whether both meshes share one buffer.
    EXPECT_EQ(*(*copied)->GetTile().data, *(*fresh)->GetTile().data) << "the tile bytes a bake makes";
    EXPECT_EQ((*copied)->PolygonCount(), (*fresh)->PolygonCount());
    EXPECT_EQ(test::CrowdWalk(**copied), test::CrowdWalk(**fresh));

    // Kept like a bake of its own: the same input again is the cache's, not the file's.
    ASSERT_TRUE(cache.Bake(test::IslandLevel(), LevelSettings()));
    EXPECT_EQ(cache.Hits(), 1);
    EXPECT_EQ(cache.BakedFileHits(), 1);
}

TEST_F(NavMeshBakeFileTest, AnyInputTheBuildDidNotBakeIsBaked)
{
    ASSERT_TRUE(NavMeshBakeFile::Write(path, Recorded({test::IslandLevel()}), kBuild));
    NavMeshCache::UseBakedFile(path, kBuild);
    NavMeshCache cache;
    NavMeshSettings wider = LevelSettings();
    // The geometry is the recorded one and only the radius differs, 0.5 against 0.4, so a lookup
    // by geometry alone would wrongly give a hit.
    wider.agentRadius = 0.5f;
    auto baked = cache.Bake(test::IslandLevel(), wider);
    ASSERT_TRUE(baked) << baked.ErrorText();
    EXPECT_EQ(cache.BakedFileHits(), 0);
    EXPECT_EQ(*(*baked)->GetTile().data, *(*NavMesh::Bake(test::IslandLevel(), wider))->GetTile().data);
}

// Where the file is damaged, cut short, another build's or not there, every start bakes as without it,
// with no error, and Detour never sees the file's bytes.
TEST_F(NavMeshBakeFileTest, AFileThatFailsItsChecksIsNotUsed)
{
    const auto entries = Recorded({test::IslandLevel()});
    const std::string good = NavMeshBakeFile::Bytes(entries, kBuild);
    // The file ends with its only entry's tile followed by a 32-byte SHA-256 of everything before
    // it, so the start of the tile is found by counting back from the end.
    const size_t tileAt = good.size() - 32 - entries[0].tile->size();
    // A damaged tile whose file hash is made right again: only the tile's own check stands in the way.
    const auto rehashed = [&](std::string bytes) {
        // Drops the old hash, hashes what is left and appends the result.
        bytes.resize(bytes.size() - 32);
        const Sha256::Digest whole = Sha256::Of(bytes);
        return bytes + std::string(reinterpret_cast<const char*>(whole.data()), whole.size());
    };
    // Changes one field of the tile's header and makes the file hash right again. The header is
    // copied out and back with memcpy because the tile can start at any offset in the string,
    // aligned or not.
    const auto withHeader = [&](const std::function<void(dtMeshHeader&)>& change) {
        std::string bytes = good;
        dtMeshHeader h;
        std::memcpy(&h, bytes.data() + tileAt, sizeof h);
        change(h);
        std::memcpy(bytes.data() + tileAt, &h, sizeof h);
        return rehashed(bytes);
    };
    struct Case {
        const char* what;
        std::function<void()> make;
    };
    // The cases fall into two groups. Those written without rehashed are cut, lengthened, damaged,
    // foreign or absent files. Those passed through it carry a correct file hash, so a check
    // further in has to refuse them.
    const Case cases[] = {
        {"missing", [] {}},
        {"empty", [&] { WriteBytes(path, ""); }},
        {"cut in its first line", [&] { WriteBytes(path, good.substr(0, 10)); }},
        {"cut inside the tile", [&] { WriteBytes(path, good.substr(0, tileAt + 100)); }},
        {"its last byte missing", [&] { WriteBytes(path, good.substr(0, good.size() - 1)); }},
        {"a byte more", [&] { WriteBytes(path, good + "x"); }},
        {"a byte more, hash made right", [&] { WriteBytes(path, rehashed(good.substr(0, good.size() - 32) + "x" +
                                                                         good.substr(good.size() - 32))); }},
        {"one bit of the tile flipped",
         [&] {
             std::string bytes = good;
             // The hash is left as it was here, so the flipped bit no longer agrees with it.
             bytes[tileAt + 200] ^= 1;
             WriteBytes(path, bytes);
         }},
        {"another build's", [&] { WriteBytes(path, NavMeshBakeFile::Bytes(entries, std::string(kBuild) + "0")); }},
        {"another format version",
         [&] {
             std::string bytes = good;
             // Changes the byte right after the title line, at offset 29. The literal has to match
             // the title that the writer puts in the file, or another byte would be changed.
             bytes[std::strlen("bridgefront navigation bakes\n")] ^= 2;
             WriteBytes(path, rehashed(bytes));
         }},
        {"not a file of meshes", [&] { WriteBytes(path, "{\"levels\": []}\n"); }},
        {"a tile of another Detour version",
         [&] { WriteBytes(path, withHeader([](dtMeshHeader& h) { h.version++; })); }},
        {"a tile counting a polygon more than it holds",
         [&] { WriteBytes(path, withHeader([](dtMeshHeader& h) { h.polyCount++; })); }},
        {"a tile with a negative count",
         [&] { WriteBytes(path, withHeader([](dtMeshHeader& h) { h.detailTriCount = -1; })); }},
        {"a polygon's vertex outside the tile",
         [&] {
             std::string bytes = good;
             dtPoly poly;
             // Detour lays out a tile as header, vertices, polygons. The header size is rounded up
             // to a multiple of 4, and each vertex is three floats, 12 bytes. With 50 vertices,
             // for example, the polygons would start 600 bytes after the rounded header.
             const size_t polysAt = tileAt + ((sizeof(dtMeshHeader) + 3) & ~size_t(3)) + 12 * size_t([&] {
                                        dtMeshHeader h;
                                        std::memcpy(&h, good.data() + tileAt, sizeof h);
                                        return h.vertCount;
                                    }());
             std::memcpy(&poly, bytes.data() + polysAt, sizeof poly);
             // Vertex indices are 16-bit, so 60000 still fits the field while pointing past the
             // tile's vertices.
             poly.verts[1] = 60000;
             std::memcpy(bytes.data() + polysAt, &poly, sizeof poly);
             WriteBytes(path, rehashed(bytes));
         }},
    };
    auto fresh = NavMesh::Bake(test::IslandLevel(), LevelSettings());
    ASSERT_TRUE(fresh);
    for (const Case& c : cases) {
        // Clears away the file of the case before; without this the case that writes nothing would
        // depend on its place in the list.
        std::remove(path.c_str());
        c.make();
        NavMeshCache::UseBakedFile(path, kBuild);
        EXPECT_FALSE(NavMeshBakeFile::Read(path, kBuild)) << c.what;
        // A new cache each time, since one that had kept the mesh from an earlier case would
        // answer without trying the file.
        NavMeshCache cache;
        auto baked = cache.Bake(test::IslandLevel(), LevelSettings());
        ASSERT_TRUE(baked) << c.what << ": " << baked.ErrorText();
        EXPECT_EQ(cache.BakedFileHits(), 0) << c.what;
        EXPECT_EQ(*(*baked)->GetTile().data, *(*fresh)->GetTile().data) << c.what;
    }
    // And the good file, to show that the cases above are refused for their faults alone.
    WriteBytes(path, good);
    NavMeshCache::UseBakedFile(path, kBuild);
    NavMeshCache cache;
    ASSERT_TRUE(cache.Bake(test::IslandLevel(), LevelSettings()));
    EXPECT_EQ(cache.BakedFileHits(), 1);
}

TEST_F(NavMeshBakeFileTest, AProgramWithoutABuildIdUsesNoFile)
{
    // Writing succeeds, so it is the reading side that refuses the file; the cache then bakes the
    // level itself and counts no file hit.
    ASSERT_TRUE(NavMeshBakeFile::Write(path, Recorded({test::IslandLevel()}), ""));
    EXPECT_FALSE(NavMeshBakeFile::Read(path, ""));
    NavMeshCache::UseBakedFile(path, "");
    NavMeshCache cache;
    ASSERT_TRUE(cache.Bake(test::IslandLevel(), LevelSettings()));
    EXPECT_EQ(cache.BakedFileHits(), 0);
}

}  // namespace
}  // namespace bf
