#include <gtest/gtest.h>

#include "platform/core/Scene.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/Projection.h"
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

// A view framed for 540x960 keeps its width on a taller phone: the points at the left and right edges
// of the framed picture stay at the screen's edges (and a ray through them still finds them), while a
// wider screen keeps the framed height and shows more at the sides.
TEST(Projection, ANarrowerScreenThanTheFramedOneKeepsTheFramedWidth)
{
    CameraParams camera;
    camera.position = {0, 20, -16};
    camera.rotation = glm::quat(glm::radians(glm::vec3(50, 0, 0)));
    camera.fieldOfViewDegrees = 60.0f;
    camera.minAspect = 540.0f / 960.0f;
    const glm::vec2 framed(540, 960);
    const glm::vec3 target = camera.position + 30.0f * (camera.rotation * glm::vec3(0, 0, 1));
    const Ray toRightEdge = ScreenPointToRay(camera, framed, {540, 480});
    const glm::vec3 rightEdge = toRightEdge.origin + 30.0f * toRightEdge.direction;
    struct Case {
        glm::vec2 screen;
        float rightEdgeShare;  // where the framed right edge lands, as a share of the screen's width
    };
    for (const Case c : {Case{{540, 960}, 1.0f}, Case{{1080, 2400}, 1.0f}, Case{{360, 900}, 1.0f}, Case{{1080, 1920}, 1.0f},
                         Case{{1280, 720}, 0.5f + 0.5f * (540.0f / 960.0f) / (1280.0f / 720.0f)}}) {
        const glm::vec3 atEdge = WorldToScreenPoint(camera, c.screen, rightEdge);
        EXPECT_NEAR(atEdge.x / c.screen.x, c.rightEdgeShare, 1e-3f) << c.screen.x << "x" << c.screen.y;
        const glm::vec3 centre = WorldToScreenPoint(camera, c.screen, target);
        EXPECT_NEAR(centre.x, c.screen.x / 2, 1e-2f);
        EXPECT_NEAR(centre.y, c.screen.y / 2, 1e-2f);
        const Ray back = ScreenPointToRay(camera, c.screen, glm::vec2(atEdge));
        EXPECT_LT(glm::length(glm::cross(back.direction, glm::normalize(rightEdge - camera.position))), 1e-4f);
    }
    // Without the fit, a taller screen loses the sides.
    camera.minAspect = 0.0f;
    EXPECT_GT(WorldToScreenPoint(camera, {1080, 2400}, rightEdge).x, 1080.0f * 1.05f);
}

}  // namespace
}  // namespace bf
