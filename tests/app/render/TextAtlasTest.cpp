#include "app/render/TextAtlas.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include <gtest/gtest.h>

#include "support/Fixtures.h"

namespace bf {
namespace {

class TextAtlasTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        atlas = new TextAtlas();
        const Result<void> loaded = atlas->Load(BF_FONT_PATH, 48.0f);
        ASSERT_TRUE(loaded) << loaded.ErrorText();
    }
    static void TearDownTestSuite()
    {
        delete atlas;
        atlas = nullptr;
    }
    static glm::vec4 Extent(const std::vector<TextAtlas::Quad>& quads)
    {
        glm::vec4 e(1e9f, 1e9f, -1e9f, -1e9f);
        for (const auto& q : quads) {
            e = glm::vec4(glm::min(glm::vec2(e), q.min), glm::max(glm::vec2(e.z, e.w), q.max));
        }
        return e;
    }
    static TextAtlas* atlas;
};

TextAtlas* TextAtlasTest::atlas = nullptr;

TEST_F(TextAtlasTest, DecodesUtf8AndReplacesBrokenSequences)
{
    struct Case {
        std::string text;
        std::vector<uint32_t> expected;
    };
    const std::vector<Case> cases = {
        {"Ab", {'A', 'b'}},
        {"\xc3\xa9", {0xE9}},                // é
        {"\xe2\x82\xac", {0x20AC}},          // €
        {"\xf0\x9f\x98\x80", {0x1F600}},     // four bytes
        {"\xff", {0xFFFD}},                  // not a lead byte
        {"\xe2\x82", {0xFFFD, 0xFFFD}},      // cut short
        {"a\xc3(", {'a', 0xFFFD, '('}},      // continuation missing
        {"", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextAtlas::DecodeUtf8(c.text), c.expected) << c.text;
    }
}

TEST_F(TextAtlasTest, AlignmentPlacesEachLineAtTheAnchor)
{
    const glm::vec4 left = Extent(atlas->Layout("Coins", 32.0f, 0.0f));
    const glm::vec4 centre = Extent(atlas->Layout("Coins", 32.0f, 0.5f));
    const glm::vec4 right = Extent(atlas->Layout("Coins", 32.0f, 1.0f));
    const float width = atlas->Measure("Coins", 32.0f).x;
    EXPECT_NEAR(left.x, 0.0f, 4.0f);             // glyph bearings and padding shift the box a little
    EXPECT_NEAR(right.z, 0.0f, 6.0f);
    EXPECT_NEAR((centre.x + centre.z) * 0.5f, 0.0f, 3.0f);
    EXPECT_NEAR(right.x, left.x - width, 1e-3f);
    // Vertically centred: capitals span about the same distance above and below the anchor.
    const glm::vec4 caps = Extent(atlas->Layout("HH", 40.0f, 0.5f));
    EXPECT_NEAR(caps.y + caps.w, 0.0f, 2.0f);
    // Two lines straddle the anchor, one above the other.
    const glm::vec4 two = Extent(atlas->Layout("H\nH", 40.0f, 0.5f));
    EXPECT_NEAR(two.y + two.w, 0.0f, 2.0f);
    EXPECT_GT(two.w - two.y, (caps.w - caps.y) * 1.8f);
}

TEST_F(TextAtlasTest, MissingCharactersShowAsQuestionMarks)
{
    EXPECT_TRUE(atlas->HasGlyph(0x20AC));
    EXPECT_FALSE(atlas->HasGlyph(0x1F600));
    const auto missing = atlas->Layout("\xf0\x9f\x98\x80", 32.0f, 0.0f);
    const auto question = atlas->Layout("?", 32.0f, 0.0f);
    ASSERT_EQ(missing.size(), 1u);
    ASSERT_EQ(question.size(), 1u);
    EXPECT_EQ(missing[0].uvMin, question[0].uvMin);
    EXPECT_TRUE(atlas->Layout("   ", 32.0f, 0.0f).empty()) << "spaces advance but draw nothing";
    EXPECT_GT(atlas->Measure("   ", 32.0f).x, 10.0f);
}

std::vector<char> ReadBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::vector<char>& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), std::streamsize(bytes.size()));
}

// Two atlases lay text out alike and hold the same pixels.
void ExpectSameAtlas(const TextAtlas& a, const TextAtlas& b)
{
    ASSERT_TRUE(a.IsLoaded());
    ASSERT_TRUE(b.IsLoaded());
    EXPECT_EQ(a.Width(), b.Width());
    EXPECT_EQ(a.Height(), b.Height());
    EXPECT_TRUE(a.Pixels() == b.Pixels());
    const std::string text = "AVATAR Wy, 1 2 3?\n\u20ac \u00e9t\u00e9 \u2665";
    const auto qa = a.Layout(text, 37.0f, 0.5f);
    const auto qb = b.Layout(text, 37.0f, 0.5f);
    ASSERT_EQ(qa.size(), qb.size());
    for (size_t i = 0; i < qa.size(); ++i) {
        EXPECT_EQ(qa[i].min, qb[i].min) << i;
        EXPECT_EQ(qa[i].max, qb[i].max) << i;
        EXPECT_EQ(qa[i].uvMin, qb[i].uvMin) << i;
        EXPECT_EQ(qa[i].uvMax, qb[i].uvMax) << i;
    }
    EXPECT_EQ(a.Measure(text, 21.0f), b.Measure(text, 21.0f));
}

TEST_F(TextAtlasTest, ABakedFileReadsBackAsTheSameAtlas)
{
    fixture::TempDir dir;
    const std::string path = dir.Path() + "/font.atlas";
    ASSERT_TRUE(atlas->Save(path));
    TextAtlas read;
    const Result<void> loaded = read.LoadBaked(path, BF_FONT_PATH, 48.0f);
    ASSERT_TRUE(loaded) << loaded.ErrorText();
    ExpectSameAtlas(*atlas, read);

    // Saving again makes the same bytes: the build's output does not change from build to build.
    const std::string again = dir.Path() + "/again.atlas";
    ASSERT_TRUE(read.Save(again));
    EXPECT_TRUE(ReadBytes(path) == ReadBytes(again));

    std::string whyBaked = "unset";
    TextAtlas served;
    ASSERT_TRUE(served.LoadBakedOrBake(path, BF_FONT_PATH, 48.0f, &whyBaked));
    EXPECT_EQ(whyBaked, "");
}

TEST_F(TextAtlasTest, ADamagedTruncatedOrStaleFileIsRefusedAndTheAtlasBakedAgain)
{
    fixture::TempDir dir;
    const std::string good = dir.Path() + "/good.atlas";
    ASSERT_TRUE(atlas->Save(good));
    const std::vector<char> bytes = ReadBytes(good);
    ASSERT_GT(bytes.size(), 100000u);
    // Another font of the same family, where the machine has it: an atlas baked from it is stale.
    const std::string otherFont = std::filesystem::path(BF_FONT_PATH).parent_path() / "DejaVuSans-Bold.ttf";

    struct Case {
        const char* name;
        std::function<void(std::vector<char>&)> damage;  // of the good file's bytes; none: the file is gone
        float bakeHeight = 48.0f;
        std::string fontPath = BF_FONT_PATH;
        const char* reason;  // a word of the refusal
    };
    const std::vector<Case> cases = {
        {"missing", nullptr, 48.0f, BF_FONT_PATH, "cannot open"},
        {"empty", [](std::vector<char>& b) { b.clear(); }, 48.0f, BF_FONT_PATH, "truncated"},
        {"cut in the header", [](std::vector<char>& b) { b.resize(20); }, 48.0f, BF_FONT_PATH, "truncated"},
        {"cut in the pixels", [](std::vector<char>& b) { b.resize(b.size() / 2); }, 48.0f, BF_FONT_PATH, "truncated"},
        {"last byte gone", [](std::vector<char>& b) { b.pop_back(); }, 48.0f, BF_FONT_PATH, "truncated"},
        {"a byte more", [](std::vector<char>& b) { b.push_back(0); }, 48.0f, BF_FONT_PATH, "too long"},
        {"not an atlas", [](std::vector<char>& b) { b[0] = 'X'; }, 48.0f, BF_FONT_PATH, "not an atlas"},
        {"older format", [](std::vector<char>& b) { b[8] ^= 0x7F; }, 48.0f, BF_FONT_PATH, "another version"},
        {"a pixel flipped", [](std::vector<char>& b) { b[b.size() - 5000] ^= 0x10; }, 48.0f, BF_FONT_PATH, "damaged"},
        {"a glyph flipped", [](std::vector<char>& b) { b[200] ^= 0x01; }, 48.0f, BF_FONT_PATH, "damaged"},
        {"the checksum flipped", [](std::vector<char>& b) { b.back() ^= 0x01; }, 48.0f, BF_FONT_PATH, "damaged"},
        {"a huge size", [](std::vector<char>& b) { b[62] = char(0x7F); b[63] = char(0x7F); }, 48.0f, BF_FONT_PATH,
         "header"},
        {"baked at another size", [](std::vector<char>&) {}, 40.0f, BF_FONT_PATH, "parameters"},
        {"baked from another font", [](std::vector<char>&) {}, 48.0f, otherFont, "another font"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.fontPath != BF_FONT_PATH && !std::filesystem::exists(c.fontPath)) {
            continue;
        }
        const std::string path = dir.Path() + "/case.atlas";
        std::filesystem::remove(path);
        if (c.damage) {
            std::vector<char> damaged = bytes;
            c.damage(damaged);
            WriteBytes(path, damaged);
        }
        TextAtlas refused;
        const Result<void> loaded = refused.LoadBaked(path, c.fontPath, c.bakeHeight);
        ASSERT_FALSE(loaded);
        EXPECT_NE(loaded.ErrorText().find(c.reason), std::string::npos) << loaded.ErrorText();
        EXPECT_FALSE(refused.IsLoaded()) << "a refused file leaves nothing half loaded";
        EXPECT_TRUE(refused.Layout("text", 20.0f, 0.0f).empty());

        std::string whyBaked;
        TextAtlas baked;
        const Result<void> fallback = baked.LoadBakedOrBake(path, c.fontPath, c.bakeHeight, &whyBaked);
        ASSERT_TRUE(fallback) << fallback.ErrorText();
        EXPECT_NE(whyBaked.find(c.reason), std::string::npos) << whyBaked;
        if (c.fontPath == BF_FONT_PATH && c.bakeHeight == 48.0f) {
            ExpectSameAtlas(*atlas, baked);
        } else {
            EXPECT_TRUE(baked.HasGlyph('?'));
        }
    }
}

TEST(TextAtlas, AMissingFontIsAnErrorNamingThePath)
{
    TextAtlas atlas;
    const Result<void> loaded = atlas.Load("/nonexistent/font.ttf", 48.0f);
    EXPECT_FALSE(loaded);
    EXPECT_NE(loaded.ErrorText().find("/nonexistent/font.ttf"), std::string::npos);
    EXPECT_FALSE(atlas.IsLoaded());
    EXPECT_TRUE(atlas.Layout("text", 20.0f, 0.0f).empty());
}

}  // namespace
}  // namespace bf
