#include "app/render/TextAtlas.h"

#include <gtest/gtest.h>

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
