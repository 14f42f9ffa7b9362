#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "flow/GameComponents.h"
#include "platform/content/ContentStamp.h"
#include "platform/content/LevelSlices.h"
#include "platform/content/SceneContent.h"
#include "platform/content/SceneSetup.h"
#include "platform/core/RegularFile.h"
#include "platform/core/Scene.h"
#include "support/Fixtures.h"

namespace bf {
namespace {

// The scan finds each level entry and its name wherever brackets, quotes and "name" keys stand in
// strings or deeper objects; the outline parses to the file with each level reduced to its name.
TEST(LevelSlices, FindsTheLevelsAndTheirNames)
{
    struct Case {
        const char* name;
        const char* text;
        std::vector<std::string> levels;  // each entry's text
        std::vector<std::string> names;   // as they stand in the text
    };
    const Case cases[] = {
        {"plain", R"({"objects": [{"name": "O"}], "levels": [{"name": "A"}, {"name": "B", "objects": [{"name": "x"}]}]})",
         {R"({"name": "A"})", R"({"name": "B", "objects": [{"name": "x"}]})"}, {"\"A\"", "\"B\""}},
        {"a name below the level's own", R"({"levels": [{"objects": [{"name": "x"}], "name": "A"}]})",
         {R"({"objects": [{"name": "x"}], "name": "A"})"}, {"\"A\""}},
        {"brackets and quotes in strings", R"({"a": "levels", "levels": [{"name": "L\"}]{[", "t": "]"}], "z": "}"})",
         {R"({"name": "L\"}]{[", "t": "]"})"}, {R"("L\"}]{[")"}},
        {"backslashes before a quote", R"({"levels": [{"name": "A\\", "t": "\\\"]"}, {"name": "B"}]})",
         {R"({"name": "A\\", "t": "\\\"]"})", R"({"name": "B"})"}, {R"("A\\")", "\"B\""}},
        {"a level without a name", R"({"levels": [{"objects": []}, {"name": "B"}]})", {R"({"objects": []})", R"({"name": "B"})"},
         {"", "\"B\""}},
        {"a \"levels\" key deeper down", R"({"objects": [{"levels": [1]}], "levels": []})", {}, {}},
        {"no spaces", R"({"levels":[{"name":"A"},{"name":"B"}]})", {R"({"name":"A"})", R"({"name":"B"})"},
         {"\"A\"", "\"B\""}},
    };
    for (const Case& c : cases) {
        const std::optional<LevelSlices> found = LevelSlices::Find(c.text);
        ASSERT_TRUE(found) << c.name;
        std::vector<std::string> levels, names;
        for (const LevelSlices::Entry& e : found->entries) {
            levels.push_back(std::string(c.text).substr(e.begin, e.end - e.begin));
            names.push_back(e.name);
        }
        EXPECT_EQ(levels, c.levels) << c.name;
        EXPECT_EQ(names, c.names) << c.name;
        nlohmann::json outline = nlohmann::json::parse(found->Outline(c.text));
        nlohmann::json expected = nlohmann::json::parse(c.text);
        for (nlohmann::json& level : expected["levels"]) {
            level = level.contains("name") ? nlohmann::json{{"name", level["name"]}} : nlohmann::json::object();
        }
        EXPECT_EQ(outline, expected) << c.name;
    }
}

// What the scan does not follow plainly is parsed whole.
TEST(LevelSlices, GivesNoneForWhatItDoesNotFollow)
{
    for (const char* text : {
             R"({"objects": []})",                                 // no levels
             R"({"levels": {"name": "A"}})",                       // not an array
             R"({"levels": [["A"]]})",                             // a level that is no object
             R"({"levels": [], "levels": [{"name": "A"}]})",       // two of them: the parser keeps the last
             R"({"levels": [{"name": "A", "name": "B"}]})",        // two names
             R"({"levels": [{"name": "A"})",                       // cut short
             R"({"levels": [{"name": "A}]})",                      // a string that never ends
         }) {
        EXPECT_FALSE(LevelSlices::Find(text)) << text;
    }
}

// A file the stamp vouches for is read level by level as builds need them, let go of once built, and
// reads as the file parsed whole when the whole is asked for.
TEST(LevelSlices, AVouchedFileReadsAsTheWholeFile)
{
    RegisterPlatformComponents();
    RegisterGameComponents();
    const std::string scene = std::string(BF_CONTENT_DIR) + "/scene.json";
    const std::string bytes = *RegularFile::ReadAll(scene, 64 << 20);
    fixture::TempDir dir;
    const std::string stamp = dir / ContentStamp::kFileName;
    std::ofstream(stamp, std::ios::binary) << ContentStamp::Text(bytes, ContentStamp::ProgramBuildId());
    const auto vouched = SceneContent::Load(scene, true, SceneContent::Validation::FirstBuild, stamp);
    ASSERT_TRUE(vouched) << vouched.ErrorText();
    EXPECT_TRUE((*vouched)->IsWhollyChecked());
    const nlohmann::json& outline = (*vouched)->Outline();
    ASSERT_EQ(outline["levels"].size(), 24u);
    EXPECT_EQ(outline["levels"][3], (nlohmann::json{{"name", "Level04"}})) << "not read before a build needs it";
    EXPECT_EQ((*vouched)->LevelCount(), 24);
    std::set<std::string> leaveOut;
    for (int i = 1; i < 24; ++i) {
        leaveOut.insert("/levels/" + std::to_string(i));
    }
    {
        Scene scene;
        scene.BeginBuild();
        ASSERT_TRUE((*vouched)->Instantiate(scene, leaveOut));
        scene.EndBuild();
        ASSERT_TRUE(scene.FindByPath("/Level01"));
        EXPECT_FALSE(scene.FindByPath("/Level02"));
        EXPECT_GT(scene.FindByPath("/Level01")->transform.Children().size(), 0u) << "built from the whole entry";
    }
    EXPECT_EQ(outline["levels"][0], (nlohmann::json{{"name", "Level01"}})) << "let go of once built";
    const nlohmann::json whole = nlohmann::json::parse(bytes);
    EXPECT_EQ((*vouched)->Json(), whole);
    Scene again;
    again.BeginBuild();
    ASSERT_TRUE((*vouched)->Instantiate(again, leaveOut));
    again.EndBuild();
    EXPECT_EQ((*vouched)->Outline(), whole) << "kept whole once the whole was asked for";
}

}  // namespace
}  // namespace bf
