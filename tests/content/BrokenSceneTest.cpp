/*
 * Breaks copies of the real scene one fault at a time and checks that the report points at the
 * exact JSON path of the damage. A first test pins the unbroken scene as free of faults, so a line
 * seen in a later case comes from that case's own edit. Each case is a function that edits the
 * document in place and returns the start of the line it expects; the loop then checks the edited
 * copy for such a line. Child indexes are mostly looked up by name or template, while level
 * indexes are fixed.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/Fixtures.h"

namespace bf {
namespace {

using nlohmann::json;

// Returned by value, so each case damages a document of its own and no fault leaks into the next.
json RealScene() { return fixture::ReadRealScene(); }

// Index, in a level's enemy island, of the first child made from a template of that name.
size_t ChildFromTemplate(const json& island, const std::string& prefab)
{
    const json& children = island["objects"];
    for (size_t i = 0; i < children.size(); ++i) {
        // A child without a "prefab" key reads as an empty string here, where operator[] on a
        // const document needs the key to exist.
        if (children[i].value("prefab", "") == prefab) {
            return i;
        }
    }
    // ADD_FAILURE marks the test as failed without stopping it; the 0 that follows only lets the
    // caller carry on.
    ADD_FAILURE() << "no " << prefab << " in " << island["name"];
    return 0;
}

// Index of the first child with exactly this name. Each child up to the match must have a "name"
// key.
size_t ChildNamed(const json& parent, const std::string& name)
{
    for (size_t i = 0; i < parent["objects"].size(); ++i) {
        if (parent["objects"][i]["name"] == name) {
            return i;
        }
    }
    ADD_FAILURE() << "no " << name << " under " << parent["name"];
    return 0;
}

// Also demands at least one fault. The check is an EXPECT because gtest's fatal assertions cannot
// be used in a function that returns a value.
std::vector<std::string> Faults(const json& doc)
{
    const std::vector<std::string> faults = fixture::Faults(doc, "content/scene.json");
    EXPECT_FALSE(faults.empty()) << "the broken file loaded";
    return faults;
}

TEST(BrokenScene, TheRealSceneLoads)
{
    const std::vector<std::string> faults = fixture::Faults(RealScene(), "content/scene.json");
    // The message is only evaluated on failure, so front() is not called on an empty list.
    EXPECT_TRUE(faults.empty()) << faults.front();
}

// A copy of the real scene with one level broken: the report names the file, the level and the field.
TEST(BrokenScene, AFaultInALevelIsReportedWithItsLevelAndField)
{
    struct Case {
        const char* what;
        std::function<std::string(json&)> breakIt;  // breaks the copy and returns the expected line's start
    };
    const Case cases[] = {
        {"budget of the wrong type",
         [](json& d) {
             d["levels"][3]["components"][0]["drawLength"] = "long";
             return std::string("/levels/3/components/0/drawLength: expected an integer");
         }},
        {"no budget at all",
         [](json& d) {
             // Zero has the right type, so it passes the type check and meets the rule about the
             // value.
             d["levels"][3]["components"][0]["drawLength"] = 0;
             return std::string("/levels/3/components/0/drawLength: a level's drawLength must be positive");
         }},
        {"an enemy's health as text",
         [](json& d) {
             json& level = d["levels"][5];
             const size_t island = ChildNamed(level, "EnemyIsland");
             const size_t enemy = ChildFromTemplate(level["objects"][island], "Enemy");
             level["objects"][island]["objects"][enemy]["components"][0]["healthCount"] = "two";
             // With the island at index 2 and the enemy at 4, the line starts with
             // /levels/5/objects/2/objects/4/components/0/healthCount.
             return "/levels/5/objects/" + std::to_string(island) + "/objects/" + std::to_string(enemy) +
                    "/components/0/healthCount: expected an integer";
         }},
        {"a misspelt field of an enemy",
         [](json& d) {
             json& level = d["levels"][8];
             const size_t island = ChildNamed(level, "EnemyIsland");
             const size_t enemy = ChildFromTemplate(level["objects"][island], "Enemy");
             json& entry = level["objects"][island]["objects"][enemy]["components"][0];
             // The value is kept and only the key changes, so it has to be copied before the old
             // key is erased.
             entry["coinsToGenrate"] = entry["coinsToGenerate"];
             entry.erase("coinsToGenerate");
             return "/levels/8/objects/" + std::to_string(island) + "/objects/" + std::to_string(enemy) +
                    "/components/0/coinsToGenrate: unknown field of Enemy";
         }},
        {"the enemy island's tag lost",
         [](json& d) {
             json& level = d["levels"][7];
             // The fault is that the level is left without such an object, so the path stops at
             // the level itself.
             level["objects"][ChildNamed(level, "EnemyIsland")]["tag"] = "Untagged";
             return std::string("/levels/7: a level needs exactly one active object tagged \"EnemyIsland\"");
         }},
        {"a spawn position that names nothing",
         [](json& d) {
             json& level = d["levels"][9];
             const size_t island = ChildNamed(level, "PlayerIsland");
             json& components = level["objects"][island]["components"];
             for (size_t c = 0; c < components.size(); ++c) {
                 if (components[c]["type"] == "PlayerIsland") {
                     components[c]["soldierSpawnPos"][0] = "PlayerIsland/Nowhere";
                     return "/levels/9/objects/" + std::to_string(island) + "/components/" + std::to_string(c) +
                            "/soldierSpawnPos/0: no object at path \"PlayerIsland/Nowhere\"";
                 }
             }
             // Reached when no component has the type: the document is then unbroken, and this
             // text shows why the case failed.
             return std::string("(no PlayerIsland component)");
         }},
        {"a tower template that does not exist",
         [](json& d) {
             // The tower on the eleventh level's first islet in the water.
             json& level = d["levels"][10];
             const size_t outposts = ChildNamed(level, "Outposts");
             json& islet = level["objects"][outposts]["objects"][0];
             const size_t tower = ChildNamed(islet, "Tower");
             islet["objects"][tower]["prefab"] = "EnemyCatapultTower";
             return "/levels/10/objects/" + std::to_string(outposts) + "/objects/0/objects/" + std::to_string(tower) +
                    "/prefab: no template named \"EnemyCatapultTower\"";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        json doc = RealScene();
        // breakIt has to run before the check below, since it edits doc as well as naming the
        // expected line.
        const std::string expected = "content/scene.json: " + c.breakIt(doc);
        const std::vector<std::string> faults = Faults(doc);
        bool found = false;
        std::string all;
        for (const std::string& f : faults) {
            // rfind with position 0 matches only at the start, so it is a prefix test. Other
            // faults may stand beside the expected one, as one edit can upset several rules.
            found = found || f.rfind(expected, 0) == 0;
            all += f + "\n";
        }
        EXPECT_TRUE(found) << "expected: " << expected << "\ngot:\n" << all;
    }
}

}  // namespace
}  // namespace bf
