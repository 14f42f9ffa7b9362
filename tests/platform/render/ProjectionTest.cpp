#include <gtest/gtest.h>

#include "platform/core/Scene.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/Camera.h"
#include "support/Fixtures.h"

namespace bf {
namespace {

// A point projected to the screen and cast back through that pixel lands on the same collider: the
// drawing, the bot and the tests all rely on this round trip.
TEST(Projection, ScreenPointCastsBackOntoTheSameCollider)
{
    const char* content = R"({"objects": [
        {"name": "Cam", "position": [0, 22, -18], "rotation": [50, 0, 0], "components": [{"type": "Camera", "fieldOfView": 55}]},
        {"name": "Near", "position": [-3, 0, -6], "components": [{"type": "CylinderCollider", "radius": 4, "height": 2}]},
        {"name": "Far", "position": [3, 0, 12], "components": [{"type": "BoxCollider", "size": [8, 2, 6]}]},
        {"name": "Ground", "position": [0, -1.5, 0], "components": [{"type": "BoxCollider", "size": [60, 1, 60]}]}
      ]})";
    for (glm::vec2 screen : {glm::vec2(540, 960), glm::vec2(1080, 1920), glm::vec2(800, 600)}) {
        ContentScene built(content, screen);
        ASSERT_TRUE(built.Built());
        Scene& scene = built.scene;
        scene.RunFrame(0.02f);
        Camera* camera = Camera::Main(scene);
        ASSERT_NE(camera, nullptr);
        PhysicsSystem* physics = PhysicsSystem::Of(scene);
        struct Probe {
            glm::vec3 world;
            const char* collider;
        };
        for (const Probe& p : {Probe{{-3, 1, -6}, "Near"}, Probe{{-1, 1, -4}, "Near"}, Probe{{3, 1, 12}, "Far"},
                               Probe{{6, 1, 10}, "Far"}, Probe{{10, -1, 2}, "Ground"}}) {
            const glm::vec3 pixel = camera->WorldToScreenPoint(p.world);
            ASSERT_GT(pixel.z, 0.0f) << "in front of the camera";
            const auto hit = physics->Raycast(camera->ScreenPointToRay(glm::vec2(pixel)), ~0u);
            ASSERT_TRUE(hit) << p.collider;
            EXPECT_EQ(hit->object->name, p.collider);
            EXPECT_LT(glm::distance(hit->point, p.world), 1e-2f) << p.collider << " at " << screen.x << "x" << screen.y;
        }
    }
}

}  // namespace
}  // namespace bf
