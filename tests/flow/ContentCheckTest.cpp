/*
 * Tests the validation of the scene file by damaging one thing at a time in a good fixture and
 * looking for the fault line that names its JSON path. Small helpers return references into the
 * loaded document, so a case's edit changes the very document that is then passed to Faults. Two
 * tests set the baseline, that the untouched fixture and one without a fail camera give no faults,
 * and a table of cases covers the rest.
 */
#include <functional>

#include <gtest/gtest.h>

#include "flow/FlowTestSupport.h"
#include "support/Fixtures.h"

namespace bf {
namespace {

using namespace flowtest;
using nlohmann::json;

std::vector<std::string> Faults(const json& doc) { return fixture::Faults(doc); }

// No lines give an empty string, so comparing with "" asserts that there are no faults and still
// prints the lines when there are some.
std::string Joined(const std::vector<std::string>& lines)
{
    std::string all;
    for (const auto& l : lines) {
        all += l + "\n";
    }
    return all;
}

// The result refers into doc and must not be kept across a change to the levels array, which can
// move its elements.
json& Level(json& doc, size_t i) { return doc["levels"][i]; }
json& Island(json& doc, size_t level, const char* name) { return Named(Level(doc, level)["objects"], name); }

TEST(ContentCheck, TheFixtureItselfIsClean) { EXPECT_EQ(Joined(Faults(LoadFixture())), ""); }

TEST(ContentCheck, ALevelFailCameraMayBeNone)
{
    json doc = LoadFixture();
    // Setting gameplayCam to null in the same way is a fault, as the table below shows.
    ControllerEntry(doc)["levelFailCam"] = nullptr;
    EXPECT_EQ(Joined(Faults(doc)), "");
}

TEST(ContentCheck, EachFaultIsReportedAtItsJsonPath)
{
    struct Case {
        const char* what;
        std::function<void(json&)> spoil;
        const char* expected;  // the start of one reported line, after "scene.json: "
    };
    // Indexes in the expected paths are positions in the fixture, so reordering its objects or
    // components breaks these cases. The island's PlayerIsland component, for instance, is entry
    // 3: one case erases index 3 and others expect faults under components/3.
    const Case cases[] = {
        {"no controller tag", [](json& d) { Named(d["objects"], "GameManager")["tag"] = "Untagged"; },
         "/objects: the scene needs one active object tagged \"GameManager\""},
        {"controller inactive", [](json& d) { Named(d["objects"], "GameManager")["active"] = false; },
         "/objects: the scene needs one active object tagged \"GameManager\""},
        {"two controllers",
         [](json& d) {
             // A copy by value, so that the rename leaves the first controller as it was. The
             // fixture has six root objects, 0 to 5, so the appended copy is reported at
             // /objects/6.
             json copy = Named(d["objects"], "GameManager");
             copy["name"] = "GameManager2";
             d["objects"].push_back(copy);
         },
         "/objects/6: a second active object tagged \"GameManager\""},
        {"tag without controller",
         [](json& d) { Named(d["objects"], "GameManager")["components"] = json::array(); },
         "/objects/0: the object tagged \"GameManager\" needs a GameManager component"},
        {"camera missing", [](json& d) { ControllerEntry(d)["gameplayCam"] = nullptr; },
         "/objects/0/components/0/gameplayCam: the controller's camera objects must be set"},
        {"camera without a lens", [](json& d) { ControllerEntry(d)["startCam"] = "/LevelSuccessVFX"; },
         "/objects/0/components/0/startCam: the object at \"/objects/3\" has no Camera component"},
        {"template missing", [](json& d) { ControllerEntry(d)["coinPrefab"] = nullptr; },
         "/objects/0/components/0/coinPrefab: must name a template"},
        {"soldier template missing", [](json& d) { ControllerEntry(d)["soldierPrefab"] = nullptr; },
         "/objects/0/components/0/soldierPrefab: must name a template"},
        {"buy button missing", [](json& d) { ControllerEntry(d)["btnBuy"] = nullptr; },
         "/objects/0/components/0/btnBuy: must be set"},
        {"no levels", [](json& d) { ControllerEntry(d)["levels"] = json::array(); },
         "/objects/0/components/0/levels: the controller needs at least one level"},
        {"level entry empty", [](json& d) { ControllerEntry(d)["levels"][1] = nullptr; },
         "/objects/0/components/0/levels/1: a level must name an object"},
        {"level without Level", [](json& d) { Level(d, 0)["components"] = json::array(); },
         "/levels/0: a level root needs a Level component"},
        {"draw budget zero", [](json& d) { Level(d, 1)["components"][0]["drawLength"] = 0; },
         "/levels/1/components/0/drawLength: a level's drawLength must be positive, found 0"},
        {"draw budget negative", [](json& d) { Level(d, 2)["components"][0]["drawLength"] = -4; },
         "/levels/2/components/0/drawLength: a level's drawLength must be positive, found -4"},
        {"no player island", [](json& d) { Island(d, 0, "PlayerIsland")["tag"] = "Untagged"; },
         "/levels/0: a level needs exactly one active object tagged \"PlayerIsland\", found 0"},
        {"player island inactive", [](json& d) { Island(d, 1, "PlayerIsland")["active"] = false; },
         "/levels/1: a level needs exactly one active object tagged \"PlayerIsland\", found 0"},
        {"two player islands", [](json& d) { Island(d, 0, "DrawArea")["tag"] = "PlayerIsland"; },
         "/levels/0: a level needs exactly one active object tagged \"PlayerIsland\", found 2"},
        {"island without PlayerIsland",
         [](json& d) { Island(d, 0, "PlayerIsland")["components"].erase(3); },
         "/levels/0/objects/0: the object tagged \"PlayerIsland\" needs a PlayerIsland component"},
        {"no spawn positions",
         [](json& d) { ComponentEntry(Island(d, 2, "PlayerIsland"), "PlayerIsland")["soldierSpawnPos"] = json::array(); },
         "/levels/2/objects/0/components/3/soldierSpawnPos: needs at least one spawn position"},
        {"spawn position empty",
         [](json& d) { ComponentEntry(Island(d, 0, "PlayerIsland"), "PlayerIsland")["soldierSpawnPos"][1] = nullptr; },
         "/levels/0/objects/0/components/3/soldierSpawnPos/1: a spawn position must name an object"},
        {"no enemy island", [](json& d) { Island(d, 2, "EnemyIsland")["tag"] = "Untagged"; },
         "/levels/2: a level needs exactly one active object tagged \"EnemyIsland\", found 0"},
    };
    for (const Case& c : cases) {
        // Loaded anew for each case, so one case's damage cannot hide or cause the fault another
        // looks for.
        json doc = LoadFixture();
        c.spoil(doc);
        const auto faults = Faults(doc);
        const std::string expected = std::string("scene.json: ") + c.expected;
        bool found = false;
        for (const auto& f : faults) {
            // rfind with position 0 can match only at the start, which makes this a prefix test.
            // The rest of the line is free, and other faults may stand beside it, since one edit
            // can break several rules.
            found = found || f.rfind(expected, 0) == 0;
        }
        EXPECT_TRUE(found) << c.what << "\nexpected: " << expected << "\ngot:\n" << Joined(faults);
    }
}

}  // namespace
}  // namespace bf
