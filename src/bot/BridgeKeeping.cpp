/*
 * Measures, frame by frame, how far marching units stray from the drawn bridge. While the march is
 * on, Observe rebuilds the bridge polyline from the manager's points, leaves out units that have
 * arrived and measures the rest against it. A unit too far out adds to one count, and to a second
 * when a ray cast downward finds no island beneath it. The share methods divide these counts by
 * the marching unit-frames.
 */
#include "bot/BridgeKeeping.h"

#include <algorithm>
#include <limits>

#include "flow/GameManager.h"
#include "platform/core/Scene.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/PhysicsSystem.h"
#include "units/Enemy.h"
#include "units/Player.h"

namespace bf {
namespace {

constexpr float kProbeHeightUnits = 5.0f;

bool IsIslandTag(const std::string& tag) { return tag == "PlayerIsland" || tag == "EnemyIsland"; }

bool OnIsland(const Scene& scene, const GameManager& manager, glm::vec3 p)
{
    const PhysicsSystem* physics = PhysicsSystem::Of(scene);
    if (!physics) {
        return false;
    }
    // The ray starts above the unit, so ground level with its feet or slightly over them is still
    // met.
    Ray down;
    down.origin = p + glm::vec3(0.0f, kProbeHeightUnits, 0.0f);
    down.direction = glm::vec3(0.0f, -1.0f, 0.0f);
    const auto hit = physics->Raycast(down, manager.palyerEnemyLandMask);
    return hit && hit->object && IsIslandTag(hit->object->tag);
}

// A unit that stopped at its final target has arrived; a punch stops its walk but not its agent.
template <class Unit>
bool HasArrived(const Object& o)
{
    const Unit* unit = o.GetComponent<Unit>();
    const NavMeshAgent* agent = o.GetComponent<NavMeshAgent>();
    return unit && unit->isFinalTarget && agent && agent->IsStopped();
}

}  // namespace

// Projects p on each segment and clamps to its ends: from (0,0) to (4,0), a point at (6,0) gives t
// = 1.5, clamped to 1, and a distance of 2. The last point pairs with itself, which covers a
// single point; an empty list returns the largest float.
float BridgeKeeping::DistanceToPolyline(glm::vec3 p, const std::vector<glm::vec3>& points)
{
    const glm::vec2 q(p.x, p.z);
    float best = std::numeric_limits<float>::max();
    for (size_t i = 0; i < points.size(); ++i) {
        const glm::vec2 a(points[i].x, points[i].z);
        const glm::vec2 b = i + 1 < points.size() ? glm::vec2(points[i + 1].x, points[i + 1].z) : a;
        const glm::vec2 ab = b - a;
        const float len2 = glm::dot(ab, ab);
        const float t = len2 > 0.0f ? std::clamp(glm::dot(q - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
        best = std::min(best, glm::distance(q, a + ab * t));
    }
    return best;
}

void BridgeKeeping::Observe(Scene& scene, const GameManager& manager)
{
    if (!manager.isEnemyStartedMoving || manager.isGameOver) {
        return;
    }
    bridge.clear();
    for (const Ref<Object>& p : manager.pointPrefabs) {
        if (p) {
            bridge.push_back(p->transform.GetPosition());
        }
    }
    if (bridge.empty()) {
        return;
    }
    auto observe = [&](const std::vector<Ref<Object>>& units, bool (*arrivedTest)(const Object&)) {
        for (const Ref<Object>& ref : units) {
            const Object* o = ref.Get();
            if (!o || o->IsDestroyed()) {
                continue;
            }
            const Handle h = o->GetHandle();
            if (std::find(arrived.begin(), arrived.end(), h) != arrived.end()) {
                continue;
            }
            if (arrivedTest(*o)) {
                // Arrival is remembered for good: a unit that moves again later stays out of the
                // counts, and the arriving frame is not counted either.
                arrived.push_back(h);
                continue;
            }
            ++marching;
            const glm::vec3 at = o->transform.GetPosition();
            if (DistanceToPolyline(at, bridge) > kOffBridgeUnits) {
                ++offAnywhere;
                if (!OnIsland(scene, manager, at)) {
                    ++offBridge;
                }
            }
        }
    };
    observe(manager.players, &HasArrived<Player>);
    observe(manager.enemies, &HasArrived<Enemy>);
}

float BridgeKeeping::OffBridgeShare() const { return marching > 0 ? float(offBridge) / float(marching) : 0.0f; }

float BridgeKeeping::OffBridgeAnywhereShare() const
{
    return marching > 0 ? float(offAnywhere) / float(marching) : 0.0f;
}

}  // namespace bf
