#pragma once
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "bridge/Point.h"
#include "bridge/ProceduralMesh.h"
#include "flow/GameManager.h"
#include "platform/core/Scene.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/Camera.h"
#include "support/SceneTestContext.h"

namespace bf::bridgetest {

// One level; every camera looks straight down from (0, 40, 10), so screen x runs along world x and
// screen y along world z at about 20.8 pixels per unit, and the screen centre (270, 480) looks at
// (0, 0, 10) along a ray whose x component is exactly 0. The player's island is a 14 x 14 box centred
// on (0, 0, 0), the enemy island the same on (0, 0, 20), both with their tops at y 0. The draw area's
// top is at y 0 from x -10 to 20 (screen x below about 62 looks past it). A rock on the draw layer, not
// tagged as draw area, stands from x 7 to 9 and z 9 to 11; a pier on the island layer, not tagged as an
// island, from x -9 to -7 and z 9 to 11.
inline constexpr const char* kFixture = "bridge/bridge.json";
inline const glm::vec2 kScreenCentre{270.0f, 480.0f};
inline constexpr float kUnitsPerStep = 1.5f;  // about 31 pixels: one placement per step of a stroke

// The scene run past the island search and the switch to the gameplay camera, ready for a finger.
class BridgeScene {
public:
    explicit BridgeScene(SceneTestContext::Options options = {}) : ctx(kFixture, options)
    {
        ctx.Simulate(2.1f);
    }

    SceneTestContext ctx;

    GameManager& M() { return ctx.Manager(); }
    Scene& S() { return ctx.GetScene(); }

    // Whole pixels, so that pointer travel between two of them is exact.
    glm::vec2 Pixel(glm::vec3 world)
    {
        const glm::vec2 s = ctx.ScreenOf(world);
        return {std::round(s.x), std::round(s.y)};
    }

    void Press(glm::vec2 screen)
    {
        ctx.PointerDown(screen);
        ctx.Step();
    }
    void MoveTo(glm::vec2 screen)
    {
        ctx.PointerMove(screen);
        ctx.Step();
    }
    void Release(glm::vec2 screen)
    {
        ctx.PointerUp(screen);
        ctx.Step();
    }

    // Moves there and holds until a point is laid (the spacing delay has to run out first).
    bool HoldUntilPlaced(glm::vec2 screen, int maxFrames = 60)
    {
        const size_t before = M().pointPrefabs.size();
        ctx.PointerMove(screen);
        for (int i = 0; i < maxFrames; ++i) {
            ctx.Step();
            if (M().pointPrefabs.size() > before) {
                return true;
            }
        }
        return false;
    }

    // Presses at `from` and lays one point at each of `path`, in order; the pointer stays down.
    void DrawFrom(glm::vec3 from, const std::vector<glm::vec3>& path)
    {
        Press(Pixel(from));
        for (const glm::vec3& p : path) {
            HoldUntilPlaced(Pixel(p));
        }
    }

    Object& PlayerIsland() { return *M().playerIsland; }
    Object& EnemyIsland() { return *M().enemyIsland; }

    // Colliders follow their objects at the next physics step; a few frames make sure one has run.
    void MoveIsland(Object& island, glm::vec3 position)
    {
        island.transform.SetPosition(position);
        ctx.Step(3);
    }

    Object& MainCameraObject() { return Camera::Main(S())->GetObject(); }

    std::optional<PhysicsHit> CastThrough(glm::vec2 screen, uint32_t mask)
    {
        return PhysicsSystem::Of(S())->Raycast(Camera::Main(S())->ScreenPointToRay(screen), mask);
    }
};

// Points straight along a line: from `start`, `count` points `spacing` apart in `direction`.
inline std::vector<glm::vec3> Line(glm::vec3 start, glm::vec3 direction, int count, float spacing = kUnitsPerStep)
{
    std::vector<glm::vec3> out;
    const glm::vec3 step = glm::normalize(direction) * spacing;
    for (int i = 0; i < count; ++i) {
        out.push_back(start + step * float(i));
    }
    return out;
}

inline ProceduralMesh& MeshOf(const Ref<Object>& object) { return *object->GetComponent<ProceduralMesh>(); }
inline Point& PointOf(const Ref<Object>& object) { return *object->GetComponent<Point>(); }
inline glm::vec3 LeftOf(const Ref<Object>& point) { return PointOf(point).leftPoint->transform.GetPosition(); }
inline glm::vec3 RightOf(const Ref<Object>& point) { return PointOf(point).rightPoint->transform.GetPosition(); }

}  // namespace bf::bridgetest
