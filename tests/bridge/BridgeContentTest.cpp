/*
 * Checks that loading reports broken bridge content with an exact message and place. The undamaged
 * fixture must give no faults; after that each case takes a fresh copy of the JSON, breaks one
 * thing in it through a small function, and compares the full list of faults with the single one
 * expected. The helpers used for the damage work on references into the document, so the change
 * lands in the copy that is then checked.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "bridge/BridgeTestScene.h"
#include "support/Fixtures.h"

namespace bf {
namespace {

using nlohmann::json;

json Fixture() { return fixture::Read(bridgetest::kFixture); }
using fixture::ComponentOf;
using fixture::Template;

// Removes the first component of the given type and returns at once, since erasing shifts the
// later entries down and the loop's index would no longer fit them. An object without that type is
// left as it was.
void EraseComponent(json& object, const std::string& type)
{
    json& list = object["components"];
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i]["type"] == type) {
            list.erase(i);
            return;
        }
    }
}

// Must return a reference: a copy would take the damage and leave the document under test
// unchanged. It relies on the controller being the first object.
json& Manager(json& doc) { return ComponentOf(doc["objects"][0], "GameManager"); }

std::vector<std::string> Errors(const json& doc) { return fixture::Faults(doc, "bridge.json"); }

TEST(BridgeContent, TheFixtureIsClean) { EXPECT_EQ(Errors(Fixture()), std::vector<std::string>{}); }

// Templates: Soldier 0, Ragdoll 1, BridgeMesh 2, BridgePoint 3. The controller is /objects/0.
TEST(BridgeContent, WhatTheBridgeUsesUncheckedIsCheckedOnLoad)
{
    struct Case {
        const char* name;
        std::function<void(json&)> damage;
        // The index in the path is counted after the damage: with the Renderer erased from
        // BridgeMesh, its ProceduralMesh is reported as components/1.
        std::string error;
    };
    const Case cases[] = {
        {"a Point without its right marker",
         [](json& d) { ComponentOf(Template(d, "BridgePoint"), "Point").erase("rightPoint"); },
         "bridge.json: /templates/3/components/0: a Point needs leftPoint and rightPoint, both children of its object"},
        {"a Point whose marker is not its child",
         [](json& d) { ComponentOf(Template(d, "BridgePoint"), "Point")["leftPoint"] = "."; },
         "bridge.json: /templates/3/components/0: a Point needs leftPoint and rightPoint, both children of its object"},
        {"a bridge point template without a Point",
         [](json& d) { EraseComponent(Template(d, "BridgePoint"), "Point"); },
         "bridge.json: /objects/0/components/0/pointPrefab: the bridge point template needs a Point"},
        {"a bridge mesh template without a ProceduralMesh",
         [](json& d) { EraseComponent(Template(d, "BridgeMesh"), "ProceduralMesh"); },
         "bridge.json: /objects/0/components/0/meshPrefab: the bridge mesh template needs a ProceduralMesh"},
        {"a ProceduralMesh without a Renderer",
         [](json& d) { EraseComponent(Template(d, "BridgeMesh"), "Renderer"); },
         "bridge.json: /templates/2/components/1: a ProceduralMesh needs a MeshFilter and a Renderer on its object"},
        {"a bridge mesh template away from the origin",
         [](json& d) { Template(d, "BridgeMesh")["position"] = {0, 1, 0}; },
         "bridge.json: /objects/0/components/0/meshPrefab: the bridge mesh template must sit at the origin, "
         "unrotated, at scale 1"},
        {"a bridge mesh template scaled",
         [](json& d) { Template(d, "BridgeMesh")["scale"] = 2; },
         "bridge.json: /objects/0/components/0/meshPrefab: the bridge mesh template must sit at the origin, "
         "unrotated, at scale 1"},
        {"a HideMesh without a Renderer",
         [](json& d) { EraseComponent(Template(d, "BridgePoint")["objects"][0], "Renderer"); },
         "bridge.json: /templates/3/objects/0/components/1: a HideMesh needs a Renderer on its object"},
        {"a draw-length bar without an Image",
         [](json& d) { Manager(d)["drawLengthBar"] = "/Canvas/PopUpPosition"; },
         "bridge.json: /objects/0/components/0/drawLengthBar: the draw-length bar needs an Image, on it or on a child"},
        {"no draw particle", [](json& d) { Manager(d).erase("drawParticle"); },
         "bridge.json: /objects/0/components/0/drawParticle: must be set"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        json doc = Fixture();
        c.damage(doc);
        // Comparing the whole list also fails a case in which one fault sets off further messages.
        EXPECT_EQ(Errors(doc), std::vector<std::string>{c.error});
    }
}

}  // namespace
}  // namespace bf
