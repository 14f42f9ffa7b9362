/*
 * Damages one template of the towers fixture at a time and checks that the scene then refuses to
 * load, with an error that names the template's path and the fault. Each case reads the fixture
 * afresh, finds its template by name, edits the JSON in place and hands the dumped text to a scene
 * context. The load fails by throwing, and the exception's text is what gets compared. The
 * untouched fixture has to load first, or the cases would prove nothing.
 */
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/Fixtures.h"
#include "support/SceneTestContext.h"

namespace bf {
namespace {

using nlohmann::json;

json TowersFixture() { return fixture::Read("towers/towers.json"); }

// Returns a reference into `doc`, so edits through it change the document itself; it must not be
// used after the templates array grows. The first entry with the name wins, and `index` is written
// only on a match.
json& Template(json& doc, const std::string& name, size_t* index = nullptr)
{
    auto& list = doc["templates"];
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i]["name"] == name) {
            if (index) {
                *index = i;
            }
            return list[i];
        }
    }
    throw std::runtime_error("no template " + name);
}

using fixture::ComponentOf;

// Empty when the load succeeds. Only std::runtime_error is turned into text; an exception of
// another kind leaves the helper and fails the test.
std::string LoadErrors(const json& doc)
{
    try {
        SceneTestContext ctx(doc.dump());
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

TEST(TowerContent, ShootersAndFireBallsMissingWhatTheyUseAreReportedWithTheirPath)
{
    struct Case {
        const char* name;
        const char* templateName;
        std::function<void(json& doc, json& object)> breakIt;
        // Without the path, which is put in front at the comparison because it depends on the
        // template's position in the fixture.
        const char* message;
    };
    // Most cases edit only the template they name. The two lifeTime cases sit on either side of
    // the allowed range: 0 is not above 0, and 1e5 is over 60, so both expect the same message.
    const Case cases[] = {
        {"a shooter without its ring", "Archer",
         [](json&, json& o) { ComponentOf(o, "Attacker").erase("rangeCircle"); },
         "Attacker: rangeCircle must name the shooter's range ring"},
        {"a shooter without its animator", "EnemyArcher",
         [](json&, json& o) { ComponentOf(o, "EnemyAttacker").erase("animator"); },
         "EnemyAttacker: animator must name the shooter model's Animator"},
        {"an archer without a spawn marker", "Archer",
         [](json&, json& o) { ComponentOf(o, "Attacker").erase("arrowSpawnPos"); },
         "Attacker: arrowSpawnPos must name the marker where projectiles leave the shooter"},
        {"a wizard throwing arrows", "Wizard",
         [](json&, json& o) { ComponentOf(o, "Attacker")["bullet"] = "Arrow"; },
         "Attacker: a Wizard's bullet template \"Arrow\" needs a FireBall, a RigidBody and a collider"},
        {"an archer shooting fireballs", "EnemyArcher",
         [](json&, json& o) { ComponentOf(o, "EnemyAttacker")["bullet"] = "FireBall"; },
         "EnemyAttacker: an Archer's bullet template \"FireBall\" needs a Bullet"},
        {"a fireball with one flight effect", "FireBall",
         [](json&, json& o) { ComponentOf(o, "FireBall")["movingBallFX"] = json::array({"FlightPlayer"}); },
         "FireBall: movingBallFX needs two flight effects"},
        {"an arrow that cannot touch", "Arrow",
         [](json&, json& o) { ComponentOf(o, "BoxCollider")["isTrigger"] = false; },
         "Bullet: the projectile needs a collider with isTrigger set"},
        {"a fireball that cannot touch", "FireBall",
         [](json&, json& o) { ComponentOf(o, "SphereCollider").erase("isTrigger"); },
         "FireBall: the fireball needs a collider with isTrigger set"},
        {"a fireball without an explosion", "FireBall",
         [](json&, json& o) { ComponentOf(o, "FireBall").erase("explosionVFXEnemy"); },
         "FireBall: explosionVFXPlayer, rangeVFXPlayer, explosionVFXEnemy and rangeVFXEnemy must name effect "
         "templates"},
        {"a fireball that never ends", "FireBall", [](json&, json& o) { ComponentOf(o, "FireBall")["lifeTime"] = 0; },
         "FireBall: lifeTime must be above 0 and at most 60 seconds"},
        {"a fireball that outlives the level", "FireBall",
         [](json&, json& o) { ComponentOf(o, "FireBall")["lifeTime"] = 1e5; },
         "FireBall: lifeTime must be above 0 and at most 60 seconds"},
        {"a ring tool control with a shooter that has no marker", "Wizard",
         [](json& doc, json&) {
             // The edit is made in the scene's objects, yet the error is expected at the Wizard
             // template: the button's onClick is what makes the marker required.
             for (auto& o : doc["objects"]) {
                 if (o["name"] == "Canvas") {
                     o["objects"].push_back({{"name", "BtnRings"},
                                             {"components", json::array({{{"type", "UIRect"}, {"size", {100, 40}}},
                                                                         {{"type", "Button"},
                                                                          {"onClick", "Attacker.DrawCircle"}}})}});
                 }
             }
         },
         "Attacker: ballPrefab must name a marker template, as a control runs Attacker.DrawCircle"},
    };
    // An assert, since an error already in the fixture could be mistaken for one a case provoked.
    ASSERT_EQ(LoadErrors(TowersFixture()), "") << "the fixture as it stands loads";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new copy each time, so that one case's damage does not reach the next.
        json doc = TowersFixture();
        size_t index = 0;
        json& object = Template(doc, c.templateName, &index);
        c.breakIt(doc, object);
        const std::string errors = LoadErrors(doc);
        // Searched for rather than compared whole, so other text around the message does no harm.
        // A template at position 3 gives "/templates/3: " followed by the case's message.
        EXPECT_NE(errors.find("/templates/" + std::to_string(index) + ": " + c.message), std::string::npos) << errors;
    }
}

}  // namespace
}  // namespace bf
