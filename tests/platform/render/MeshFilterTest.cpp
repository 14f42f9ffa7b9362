#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "flow/GameComponents.h"
#include "platform/content/SceneSetup.h"
#include "platform/content/ShapeRegistry.h"
#include "platform/render/MeshFilter.h"
#include "support/Fixtures.h"

namespace bf {
namespace {

using nlohmann::json;

void ExpectSameMesh(const Mesh& a, const Mesh& b)
{
    EXPECT_EQ(a.vertices, b.vertices);
    EXPECT_EQ(a.triangles, b.triangles);
    EXPECT_EQ(a.normals, b.normals);
    EXPECT_EQ(a.colors, b.colors);
}

// A content shape is made when something first asks for it, the same mesh as making it at load
// would give, and one mesh for an object and all its clones until one of them asks for its own.
TEST(MeshFilterShapes, AShapeIsMadeWhenFirstWantedOnceForAllClones)
{
    ContentScene content(R"({"objects": [
        {"name": "Rock", "components": [{"type": "MeshFilter", "shape": "icosphere", "radius": 0.7, "subdivisions": 2,
                                         "color": "#808080", "offset": [0, 0.5, 0]}, {"type": "Renderer"}]},
        {"name": "Deck", "components": [{"type": "MeshFilter"}, {"type": "Renderer"}]}]})");
    ASSERT_TRUE(content.Built());
    Scene& scene = content.scene;
    Object* rock = content.Find("Rock");
    ASSERT_NE(rock, nullptr);
    Object* first = scene.Instantiate(*rock);
    Object* second = scene.Instantiate(*rock);
    for (Object* o : {rock, first, second}) {
        EXPECT_FALSE(o->GetComponent<MeshFilter>()->HasMadeMesh()) << "made before anything asked";
    }
    // No shape: an empty mesh of code's own, there from the start.
    EXPECT_TRUE(content.Find("Deck")->GetComponent<MeshFilter>()->HasMadeMesh());

    const std::shared_ptr<Mesh> made = first->GetComponent<MeshFilter>()->SharedMesh();
    ASSERT_NE(made, nullptr);
    auto atLoad = ShapeRegistry::Make("icosphere", json::parse(R"({"radius": 0.7, "subdivisions": 2,
                                                                   "color": "#808080", "offset": [0, 0.5, 0]})"));
    ASSERT_TRUE(atLoad);
    ExpectSameMesh(*made, **atLoad);
    EXPECT_EQ(rock->GetComponent<MeshFilter>()->SharedMesh(), made);
    EXPECT_EQ(second->GetComponent<MeshFilter>()->SharedMesh(), made);
    EXPECT_EQ(scene.Instantiate(*rock)->GetComponent<MeshFilter>()->SharedMesh(), made) << "a later clone";

    // Hidden and shown again (a level left and come back to): the same mesh, untouched.
    first->SetActive(false);
    first->SetActive(true);
    EXPECT_EQ(first->GetComponent<MeshFilter>()->SharedMesh(), made);

    // An instance of its own is a copy of the shape; the others keep the shared one.
    Mesh& own = second->GetComponent<MeshFilter>()->GetMesh();
    ExpectSameMesh(own, *made);
    EXPECT_NE(&own, made.get());
    EXPECT_EQ(first->GetComponent<MeshFilter>()->SharedMesh(), made);
}

// Every shape of the game's scene file passes the check and makes what the check let through.
TEST(MeshFilterShapes, EveryShapeOfTheSceneFileIsCheckedAsMade)
{
    RegisterPlatformComponents();
    RegisterGameComponents();
    int shapes = 0;
    const std::function<void(const json&)> walk = [&](const json& node) {
        if (node.is_object()) {
            if (node.value("type", "") == "MeshFilter" && node.contains("shape")) {
                json params = node;
                params.erase("type");
                params.erase("shape");
                const std::string shape = node["shape"];
                SCOPED_TRACE(shape + " " + params.dump());
                EXPECT_TRUE(ShapeRegistry::Check(shape, params)) << ShapeRegistry::Check(shape, params).ErrorText();
                auto made = ShapeRegistry::Make(shape, params);
                ASSERT_TRUE(made) << made.ErrorText();
                EXPECT_FALSE((*made)->triangles.empty());
                ++shapes;
            }
            for (const auto& [key, value] : node.items()) {
                walk(value);
            }
        } else if (node.is_array()) {
            for (const json& item : node) {
                walk(item);
            }
        }
    };
    walk(fixture::ReadRealScene());
    EXPECT_GT(shapes, 0);
}

}  // namespace
}  // namespace bf
