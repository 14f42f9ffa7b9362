/*
 * Feeds the scene loader content that is incomplete, out of bounds, malformed or not a regular
 * file, and checks that it is refused with the right path and reason. There are three ways in:
 * edited copies of the real scene go through the fixture's fault check, raw text through
 * SceneContent::Parse, and files on disk through SceneContent::Load. For the edited copies, a case
 * changes the document and returns the start of the expected line, which ExpectEachRefused looks
 * for among the faults. Two checks go the other way and need content to be accepted: the bounds
 * themselves, and a soldier template with a Bullet that the program must then play.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "flow/GameComponents.h"
#include "platform/content/SceneContent.h"
#include "platform/content/SceneSetup.h"
#include "support/Fixtures.h"
#include "support/RunBinary.h"

namespace bf {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Both the name handed to the loader and the prefix of the expected lines. The raw JSON test
// spells it out in its own table, so a change here needs one there too.
constexpr const char* kFile = "content/scene.json";

// Fault paths address templates by index, not by name. Without a match this records a failure and
// returns 0, so the caller goes on with the first template.
size_t TemplateIndex(const json& doc, const std::string& name)
{
    for (size_t i = 0; i < doc["templates"].size(); ++i) {
        if (doc["templates"][i]["name"] == name) {
            return i;
        }
    }
    ADD_FAILURE() << "no template " << name;
    return 0;
}

size_t ComponentIndex(const json& entry, const std::string& type)
{
    for (size_t i = 0; i < entry["components"].size(); ++i) {
        const json& c = entry["components"][i];
        // An entry names its component under "component" or "type", and "component" wins when both
        // are present. An entry with neither compares as an empty string and is passed over.
        if (c.value("component", c.value("type", "")) == type) {
            return i;
        }
    }
    ADD_FAILURE() << "no " << type << " on " << entry["name"];
    return 0;
}

// Builds the path a fault line starts with, such as /templates/3/components/1 for the second
// component of the fourth template. The indexes are those of the document given, so the callers
// pass the unedited scene.
std::string ComponentPath(const json& doc, const std::string& templateName, const std::string& type)
{
    const size_t t = TemplateIndex(doc, templateName);
    return "/templates/" + std::to_string(t) + "/components/" +
           std::to_string(ComponentIndex(doc["templates"][t], type));
}

// Returns a reference into doc, so that erasing or setting a field changes the copy under test.
// Adding to the templates or to that component list can invalidate it.
json& TemplateComponent(json& doc, const std::string& templateName, const std::string& type)
{
    return fixture::ComponentOf(fixture::Template(doc, templateName), type);
}

// Takes raw text because some inputs, such as broken syntax or 1e400, cannot be built as a json
// value first. Registration comes before parsing, since a test may run alone in its process with
// nothing registered yet.
std::vector<std::string> TextFaults(const std::string& text)
{
    RegisterPlatformComponents();
    RegisterGameComponents();
    std::vector<std::string> lines;
    for (const Error& e : SceneContent::Parse(kFile, text).GetErrors()) {
        lines.push_back(e.ToString());
    }
    return lines;
}

// Puts one fault on each line for failure messages. The token test also uses it to search all the
// faults at once.
std::string Joined(const std::vector<std::string>& lines)
{
    std::string all;
    for (const std::string& l : lines) {
        all += l + "\n";
    }
    return all;
}

// A prefix test on each line, so the details after the expected start are free to vary.
bool AnyStartsWith(const std::vector<std::string>& lines, const std::string& start)
{
    for (const std::string& l : lines) {
        if (l.rfind(start, 0) == 0) {
            return true;
        }
    }
    return false;
}

// One damage to the scene. The function runs when the case's turn comes, not when the table is
// built.
struct Case {
    const char* what;
    std::function<std::string(json&)> breakIt;  // breaks the copy, returns the start of the expected line
};

// Reads the scene anew for each case, so faults do not add up from one to the next. The check is
// an EXPECT, so one failing case does not hide those after it.
void ExpectEachRefused(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        json doc = fixture::ReadRealScene();
        // breakIt edits doc while giving the expected text, so it must come before the fault
        // check.
        const std::string expected = std::string(kFile) + ": " + c.breakIt(doc);
        const std::vector<std::string> faults = fixture::Faults(doc, kFile);
        EXPECT_TRUE(AnyStartsWith(faults, expected)) << "expected: " << expected << "\ngot:\n" << Joined(faults);
    }
}

// Each of these once passed the validator and then crashed the game in play: every reference a
// behaviour follows is now asked for by the validator, with the place to mend.
TEST(ContentLimits, WhatABehaviourFollowsMustBeThere)
{
    // Stays unedited: indexes for the expected paths come from here, since erasing a component
    // shifts those after it. The cases hold it by reference, which works because ExpectEachRefused
    // runs them all before it returns.
    const json real = fixture::ReadRealScene();
    ExpectEachRefused({
        {"an enemy without its health label",
         [&](json& d) {
             // The key is gone from the document, yet the fault still names the path the field
             // would have had.
             TemplateComponent(d, "Enemy", "Enemy").erase("txtHealthCount");
             return ComponentPath(real, "Enemy", "Enemy") + "/txtHealthCount: Enemy: must name";
         }},
        {"an enemy without its body",
         [&](json& d) {
             TemplateComponent(d, "EnemyBrute", "Enemy").erase("bodyMesh");
             return ComponentPath(real, "EnemyBrute", "Enemy") + "/bodyMesh: Enemy: must name";
         }},
        {"a soldier without its body",
         [&](json& d) {
             TemplateComponent(d, "Soldier", "Player").erase("bodyMesh");
             return ComponentPath(real, "Soldier", "Player") + "/bodyMesh: Player: must name";
         }},
        {"a soldier without its blood",
         [&](json& d) {
             TemplateComponent(d, "Soldier", "Player").erase("bloodDippingFX");
             return ComponentPath(real, "Soldier", "Player") + "/bloodDippingFX: Player: must name";
         }},
        {"a soldier that cannot walk",
         [&](json& d) {
             json& soldier = fixture::Template(d, "Soldier");
             soldier["components"].erase(ComponentIndex(soldier, "NavMeshAgent"));
             // Erasing the NavMeshAgent moves the components after it down by one, and the Player
             // is expected to be among them. If it is at index 4 in the real scene, the fault is
             // at 4 - 1 = 3. Were the template reordered with the Player first, the subtraction
             // would have to go.
             const json& before = real["templates"][TemplateIndex(real, "Soldier")];
             return "/templates/" + std::to_string(TemplateIndex(real, "Soldier")) + "/components/" +
                    std::to_string(ComponentIndex(before, "Player") - 1) + ": Player: the unit's object needs a NavMeshAgent";
         }},
        {"a ragdoll without its body",
         [&](json& d) {
             TemplateComponent(d, "Ragdoll", "Ragdoll").erase("body");
             return ComponentPath(real, "Ragdoll", "Ragdoll") + "/body: Ragdoll: must name";
         }},
        {"a ragdoll without its body mesh",
         [&](json& d) {
             TemplateComponent(d, "Ragdoll", "Ragdoll").erase("bodyMesh");
             return ComponentPath(real, "Ragdoll", "Ragdoll") + "/bodyMesh: Ragdoll: must name";
         }},
        {"the controller without its progress bar group",
         [&](json& d) {
             // The fixed path below holds only while the GameManager object is first in /objects
             // and its GameManager component is first on it.
             fixture::ComponentOf(fixture::Named(d["objects"], "GameManager"), "GameManager").erase("progressBarContainer");
             return std::string("/objects/0/components/0/progressBarContainer: must be set");
         }},
        {"a second Player on the soldier template",
         [&](json& d) {
             fixture::Template(d, "Soldier")["components"].push_back({{"type", "Player"}});
             // push_back adds at the end, so the new component's index equals the old count: with
             // 6 components on the real template, the added one is /components/6.
             const size_t at = real["templates"][TemplateIndex(real, "Soldier")]["components"].size();
             return "/templates/" + std::to_string(TemplateIndex(real, "Soldier")) + "/components/" +
                    std::to_string(at) + ": a second Player on one object";
         }},
        {"a coin on the bridge point template",
         [&](json& d) {
             fixture::Template(d, "BridgePoint")["components"].push_back({{"type", "Coin"}});
             const size_t at = real["templates"][TemplateIndex(real, "BridgePoint")]["components"].size();
             return "/templates/" + std::to_string(TemplateIndex(real, "BridgePoint")) + "/components/" +
                    std::to_string(at) + ": a Coin belongs only on the controller's coin template";
         }},
        {"the analytics starter on the bridge point template",
         [&](json& d) {
             fixture::Template(d, "BridgePoint")["components"].push_back({{"type", "AnalyticsManager"}});
             const size_t at = real["templates"][TemplateIndex(real, "BridgePoint")]["components"].size();
             return "/templates/" + std::to_string(TemplateIndex(real, "BridgePoint")) + "/components/" +
                    std::to_string(at) + ": AnalyticsManager: belongs on an object of its own at the top of /objects";
         }},
        {"the analytics starter on the controller's object",
         [&](json& d) {
             // Unlike the case before, this object is at the top of /objects, but it already has
             // components of its own, so the starter would not be on an object to itself.
             fixture::Named(d["objects"], "GameManager")["components"].push_back({{"type", "AdjustManager"}});
             return "/objects/0/components/" + std::to_string(real["objects"][0]["components"].size()) +
                    ": AdjustManager: belongs on an object of its own";
         }},
        {"a controller on the soldier template",
         [&](json& d) {
             fixture::Template(d, "Soldier")["components"].push_back({{"type", "GameManager"}});
             const size_t at = real["templates"][TemplateIndex(real, "Soldier")]["components"].size();
             // The expected text stops at "tagged", which leaves the tag itself out of the check.
             return "/templates/" + std::to_string(TemplateIndex(real, "Soldier")) + "/components/" +
                    std::to_string(at) + ": a GameManager belongs only on the one active object tagged";
         }},
    });
}

// A projectile's behaviour on the soldier template validates (it needs only its trigger), and once made
// soldiers stick into each other in a loop that overflowed the stack: the game plays on instead.
TEST(ContentLimits, ABulletOnTheSoldierTemplatePlaysOn)
{
    json doc = fixture::ReadRealScene();
    fixture::Template(doc, "Soldier")["components"].push_back({{"type", "Bullet"}});
    // The validator has to accept this content; otherwise the run below would end at loading and
    // say nothing about play.
    ASSERT_TRUE(fixture::Faults(doc, kFile).empty());
    const fixture::TempDir tmp;
    // The unnamed stream is destroyed at the end of this statement, so the file is flushed and
    // closed before the program reads it.
    std::ofstream(tmp / "scene.json") << doc.dump();
    const RunResult run = RunBinary("--headless --autoplay --levels 2 --seed 1 --content " + (tmp / "scene.json") +
                                    " --data-dir " + (tmp / "data"));
    // Either status will do, because how the two levels turn out is not the point here, only that
    // the run comes to its own end.
    EXPECT_TRUE(run.status == 0 || run.status == 1) << "the run did not end by itself: " << run.output;
    // Status 1 can also mean that the program failed to start, so the autoplay line is needed to
    // show that it got further.
    EXPECT_NE(run.output.find("autoplay: "), std::string::npos) << run.output;
}

// What a level designer authors is bounded, so that content the validator accepts can neither exhaust
// memory or time nor hand the engine a number it cannot hold as a float.
TEST(ContentLimits, AuthoredCountsAndValuesHaveBounds)
{
    // Finds the first "Enemy" child of an island tagged EnemyIsland. The explicit json& return
    // type matters: without it the lambda would return a copy, and the edits made through it would
    // be lost.
    auto enemyOfLevel = [](json& d, size_t level) -> json& {
        for (json& island : d["levels"][level]["objects"]) {
            if (island.value("tag", "") == "EnemyIsland") {
                for (json& child : island["objects"]) {
                    if (child.value("prefab", "") == "Enemy") {
                        return child;
                    }
                }
            }
        }
        // There is no element to refer to here, so a level without an enemy ends the test with an
        // exception, which gtest reports as a failure.
        throw std::runtime_error("no enemy");
    };
    // Searches in the same order as enemyOfLevel, so both settle on the same child while the two
    // documents hold the same children. With the island at index 1 and the enemy at 3, level 1
    // gives /levels/1/objects/1/objects/3.
    auto pathOfEnemy = [](const json& d, size_t level) {
        const json& objects = d["levels"][level]["objects"];
        for (size_t i = 0; i < objects.size(); ++i) {
            if (objects[i].value("tag", "") == "EnemyIsland") {
                for (size_t k = 0; k < objects[i]["objects"].size(); ++k) {
                    if (objects[i]["objects"][k].value("prefab", "") == "Enemy") {
                        return "/levels/" + std::to_string(level) + "/objects/" + std::to_string(i) + "/objects/" +
                               std::to_string(k);
                    }
                }
            }
        }
        // A std::string because both returns of the lambda must have one type. No fault path
        // starts with "?", so the case then fails.
        return std::string("?");
    };
    const json real = fixture::ReadRealScene();
    ExpectEachRefused({
        {"an island far beyond the world",
         [&](json& d) {
             // -1e18 still fits a float, so it is the bound on positions that refuses it, not the
             // number's type.
             d["levels"][0]["objects"][0]["position"] = {0, 0, -1e18};
             return std::string("/levels/0/objects/0/position: expected an array of 2 or 3 numbers from -10000 to 10000");
         }},
        {"a scale that is infinite as a float",
         [&](json& d) {
             // 1e308 fits a double but is far past the largest float, about 3.4e38.
             d["levels"][0]["objects"][0]["scale"] = 1e308;
             return std::string("/levels/0/objects/0/scale: expected a number or an array of 3 numbers, each from 0.001 to 1000");
         }},
        {"a flat scale",
         [&](json& d) {
             // A single zero axis is enough to refuse the whole scale, though the other two are in
             // range.
             d["levels"][0]["objects"][0]["scale"] = {1, 0, 1};
             return std::string("/levels/0/objects/0/scale: expected a number or an array of 3 numbers");
         }},
        {"a rotation of a billion degrees",
         [&](json& d) {
             d["levels"][0]["objects"][0]["rotation"] = {0, 1e9, 0};
             return std::string("/levels/0/objects/0/rotation: expected Euler angles in degrees");
         }},
        {"a float field beyond a float",
         [&](json& d) {
             fixture::ComponentOf(fixture::Named(d["objects"], "GameManager"), "GameManager")["islandRadius"] = 1e39;
             return std::string("/objects/0/components/0/islandRadius: expected a number from -1000000 to 1000000");
         }},
        {"an integer field at the 32-bit limit",
         [&](json& d) {
             // The value fits a 32-bit integer, so it is the general range for integer fields that
             // refuses it.
             d["levels"][2]["components"][0]["drawLength"] = 2147483647;
             return std::string("/levels/2/components/0/drawLength: expected an integer from -1000000 to 1000000");
         }},
        {"a budget no level needs",
         [&](json& d) {
             // 5000 is inside the general range of a million, so this time the level's own limit
             // of 1000 answers. The two cases show two separate checks on one field.
             d["levels"][2]["components"][0]["drawLength"] = 5000;
             return std::string("/levels/2/components/0/drawLength: a level's drawLength may be at most 1000");
         }},
        {"an enemy dropping two billion coins",
         [&](json& d) {
             json& enemy = enemyOfLevel(d, 1);
             // Twice the general integer limit, so the expected line is the general one and not
             // the Enemy's own bound of 100, which the next case reaches.
             fixture::ComponentOf(enemy, "Enemy")["coinsToGenerate"] = 2000000;
             return pathOfEnemy(real, 1) + "/components/" + std::to_string(ComponentIndex(enemy, "Enemy")) +
                    "/coinsToGenerate: expected an integer from -1000000 to 1000000";
         }},
        {"an enemy dropping more coins than its bound",
         [&](json& d) {
             json& enemy = enemyOfLevel(d, 1);
             // The first value past the bound. It lies well inside the general integer range, so
             // the Enemy's own rule reports it.
             fixture::ComponentOf(enemy, "Enemy")["coinsToGenerate"] = 101;
             return pathOfEnemy(real, 1) + "/components/" + std::to_string(ComponentIndex(enemy, "Enemy")) +
                    "/coinsToGenerate: Enemy: expected from 0 to 100 coins, found 101";
         }},
        {"an enemy that cannot die",
         [&](json& d) {
             json& enemy = enemyOfLevel(d, 1);
             // The first value below the bound of 1.
             fixture::ComponentOf(enemy, "Enemy")["healthCount"] = 0;
             return pathOfEnemy(real, 1) + "/components/" + std::to_string(ComponentIndex(enemy, "Enemy")) +
                    "/healthCount: Enemy: expected a health from 1 to 100, found 0";
         }},
        {"a hundred and one enemies at one spot",
         [&](json& d) {
             json& island = d["levels"][0]["objects"][1];
             // A copy, not a reference: the push_back calls below may reallocate the array that
             // holds the original enemy.
             const json enemy = enemyOfLevel(d, 0);
             for (int i = 0; i < 101; ++i) {
                 json copy = enemy;
                 copy["name"] = "Extra" + std::to_string(i);
                 island["objects"].push_back(copy);
             }
             // The count is left open because the level has enemies already: the 101 added here
             // and at least the one copied make 102 or more.
             return std::string("/levels/0: a level may hold at most 100 enemies, found ");
         }},
        {"more coins in a level than its bound",
         [&](json& d) {
             json& island = d["levels"][0]["objects"][1];
             json enemy = enemyOfLevel(d, 0);
             // Each enemy is at its own limit of 100 and passes alone; only the sum, at least 11 *
             // 100 = 1100, breaks the level's limit of 1000.
             fixture::ComponentOf(enemy, "Enemy")["coinsToGenerate"] = 100;
             for (int i = 0; i < 11; ++i) {
                 enemy["name"] = "Rich" + std::to_string(i);
                 island["objects"].push_back(enemy);
             }
             return std::string("/levels/0: a level's enemies may drop at most 1000 coins");
         }},
        {"more levels than a campaign may have",
         [&](json& d) {
             json& levels = fixture::ComponentOf(fixture::Named(d["objects"], "GameManager"), "GameManager")["levels"];
             for (int i = 0; i < 2001; ++i) {
                 // Each new level gets an object to point at, so that its reference resolves and
                 // the number of levels is the rule at stake. Growing /objects moves its entries
                 // without copying them, so levels still refers to the same nested array.
                 d["objects"].push_back({{"name", "Extra" + std::to_string(i)}});
                 levels.push_back("/Extra" + std::to_string(i));
             }
             // Read after the loop, so the number is the levels already there plus 2001.
             return "/objects/0/components/0/levels: at most 2000 levels, found " + std::to_string(levels.size());
         }},
        {"a name longer than any string may be",
         [&](json& d) {
             d["levels"][0]["objects"][0]["tag"] = std::string(5000, 'x');
             return std::string("/levels/0/objects/0/tag: a string longer than 4096 bytes");
         }},
    });
    // The bounds themselves are accepted: the limits are the last values that load.
    json atTheBounds = fixture::ReadRealScene();
    // The scale of -1000 shows that the limits apply to the size of the number and not its sign:
    // negative values load, while those nearer to zero than 0.001 do not.
    atTheBounds["objects"].push_back({{"name", "FarMarker"}, {"position", {10000, -10000, 10000}}, {"scale", {0.001, -1000, 1}},
                                      {"rotation", {3600, -3600, 0}}});
    const std::vector<std::string> faults = fixture::Faults(atTheBounds, kFile);
    EXPECT_TRUE(faults.empty()) << Joined(faults);
}

// The JSON itself: too deep, too large a number, broken syntax. Each is one line with the JSON path.
TEST(ContentLimits, HostileJsonIsReportedWithItsPath)
{
    struct TextCase {
        const char* what;
        std::string text;
        std::string expected;
    };
    std::string deep = R"({"objects":[)";
    // Each round opens an object and an array, and the brackets are never closed. The root
    // accounts for 2 levels, so the limit of 64 is reached after 31 rounds, long before the text
    // breaks off.
    for (int i = 0; i < 20000; ++i) {
        deep += R"({"name":"n","objects":[)";
    }
    const std::vector<TextCase> cases = {
        {"a number beyond a double", R"({"objects":[{"name":"A","position":[1e400,0,0]}]})",
         "content/scene.json: /objects/0/position/0: a number beyond the range of a double at line 1, column "},
        {"objects nested 20000 deep", deep, "content/scene.json: /objects/0/objects/0/objects/0/objects/0/objects/0/"},
        {"a comma missing", "{\"objects\": [\n  {\"name\": \"A\"}\n  {\"name\": \"B\"}]}",
         "content/scene.json: /objects: not valid JSON: a syntax error at line 3, column "},
        {"not JSON at all", "hello", "content/scene.json: /: not valid JSON: a syntax error at line 1, column "},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> faults = TextFaults(c.text);
        // Exactly one line: a failed parse must not bring further faults with it. As an ASSERT it
        // also guards the uses of faults[0] below.
        ASSERT_EQ(faults.size(), 1u) << Joined(faults);
        EXPECT_EQ(faults[0].rfind(c.expected, 0), 0u) << faults[0];
        // Each nested entry adds the 10 characters of "/objects/0" to the path, so following all
        // 20000 would make a line of some 200000.
        EXPECT_LT(faults[0].size(), 400u) << "one short line";
    }
    // Checked apart from the table, whose expected start for this text ends inside the path,
    // before the reason is given.
    EXPECT_NE(TextFaults(deep)[0].find("nested deeper than 64 arrays and objects"), std::string::npos);
}

// The app token is a secret: whatever a typo does around it, no fault message shows it.
TEST(ContentLimits, NoFaultMessageShowsTheAppToken)
{
    json real = fixture::ReadRealScene();
    // at() throws if the field is missing, where operator[] would quietly add a null.
    const std::string token =
        fixture::ComponentOf(fixture::Named(real["objects"], "AnalyticsManager"), "AnalyticsManager").at("AdjustAndroidAppToken");
    // A very short token could turn up by chance in an unrelated message and make the search below
    // fail for no reason.
    ASSERT_GE(token.size(), 8u);
    const std::string text = real.dump(1);
    const std::string quoted = "\"" + token + "\"";
    const size_t at = text.find(quoted);
    ASSERT_NE(at, std::string::npos);
    // The first position past the closing quote. For a token of 12 characters found at 100, quoted
    // is 14 long and after is 114, so after - 1 is the closing quote itself.
    const size_t after = at + quoted.size();
    struct TextCase {
        const char* what;
        std::string text;
    };
    // The first four cases splice the text around the token by position, to test messages that
    // might quote the input near an error. The other three are well-formed JSON with the token in
    // a place whose name a fault message would normally repeat.
    const std::vector<TextCase> cases = {
        {"a comma missing after the token", text.substr(0, after) + text.substr(text.find(',', after) + 1)},
        {"a stray letter after the token", text.substr(0, after) + " x" + text.substr(after)},
        {"the closing quote lost", text.substr(0, after - 1) + text.substr(after)},
        {"the token unquoted", text.substr(0, at) + token + text.substr(after)},
        {"the token a template's name", [&] {
             json d = real;
             // Names no template, and the usual message for that quotes the missing name.
             fixture::Template(d, "Coin")["prefab"] = token;
             return d.dump(1);
         }()},
        {"the token a reference", [&] {
             json d = real;
             // A reference that leads to no object; the usual message for that quotes the path.
             fixture::ComponentOf(fixture::Named(d["objects"], "GameManager"), "GameManager")["canvas"] = "/" + token;
             return d.dump(1);
         }()},
        {"the token a field's name", [&] {
             json d = real;
             // An unknown field is normally reported by its key, as the last part of the JSON
             // path, so here the path itself has to hide the token.
             fixture::ComponentOf(fixture::Named(d["objects"], "AnalyticsManager"), "AnalyticsManager")[token] = 1;
             return d.dump(1);
         }()},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> faults = TextFaults(c.text);
        // Without a fault there would be no text to search, and the check below would pass without
        // proving anything.
        ASSERT_FALSE(faults.empty()) << "the broken file loaded";
        EXPECT_EQ(Joined(faults).find(token), std::string::npos) << Joined(faults);
    }
}

// What is no scene file is refused before it can block the game or eat its memory.
TEST(ContentLimits, OnlyARegularFileOfBoundedSizeIsRead)
{
    // This test calls Load directly and not through TextFaults, so it has to register the
    // components itself.
    RegisterPlatformComponents();
    RegisterGameComponents();
    const fixture::TempDir tmp;
    const std::string fifo = tmp / "scene.fifo";
    // Opening a pipe for reading normally waits for a writer, and none comes here, so a loader
    // that opened it without checking the file type first could hang.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string large = tmp / "large.json";
    {
        // The inner block closes the stream, so the text is on disk before truncate extends the
        // file.
        std::ofstream out(large);
        out << "{\"objects\": []}";
    }
    // 65 MiB is one above the limit of 64. The file starts with well-formed JSON, and the added
    // length reads as zero bytes that take up no disk blocks on file systems with sparse files.
    ASSERT_EQ(truncate(large.c_str(), off_t(65) << 20), 0);  // a sparse 65 MiB: cheap to make
    struct FileCase {
        std::string path;
        std::string expected;
    };
    // /dev/zero never reaches an end, so it too has to be refused by its type and not by reading
    // it. The last case carries the system's own text for the error.
    const std::vector<FileCase> cases = {
        {fifo, fifo + ": not a regular file"},
        {"/dev/zero", "/dev/zero: not a regular file"},
        {tmp.Path(), tmp.Path() + ": is a folder, not a file"},
        {large, large + ": too large: a file of at most 64 MiB is read"},
        {tmp / "missing.json", tmp / "missing.json" + ": cannot be read (No such file or directory)"},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.path);
        const auto loaded = SceneContent::Load(c.path);
        ASSERT_FALSE(loaded);
        // Compares the whole text, not just its start, so exactly one fault with one newline is
        // allowed.
        EXPECT_EQ(loaded.ErrorText(), c.expected + "\n");
    }
}

}  // namespace
}  // namespace bf
