#include "bot/BattleFraming.h"

#include "flow/GameManager.h"
#include "platform/core/Scene.h"
#include "platform/render/DrawnView.h"
#include "platform/render/Projection.h"

namespace bf {
namespace {

bool OnScreen(const std::optional<CameraParams>& view, glm::vec2 screenSize, glm::vec3 world)
{
    // No view sees nothing, as the drawn view's own projection says with a point at depth 0.
    const glm::vec3 p = view ? WorldToScreenPoint(*view, screenSize, world) : glm::vec3(0.0f);
    return p.z > 0.0f && p.x >= 0.0f && p.y >= 0.0f && p.x <= screenSize.x && p.y <= screenSize.y;
}

bool AllOnScreen(const Scene& scene, const std::vector<Ref<Object>>& units)
{
    // The view is the same for every unit of one frame: taken once.
    const std::optional<CameraParams> view = DrawnView::Current(scene);
    const glm::vec3 top(0.0f, BattleFraming::kUnitTopUnits, 0.0f);
    for (const Ref<Object>& ref : units) {
        const Object* o = ref.Get();
        if (!o || o->IsDestroyed()) {
            continue;
        }
        const glm::vec3 at = o->transform.GetPosition();
        if (!OnScreen(view, scene.screenSize, at) || !OnScreen(view, scene.screenSize, at + top)) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool BattleFraming::IsFramed(const Scene& scene, const GameManager& manager)
{
    return AllOnScreen(scene, manager.players) && AllOnScreen(scene, manager.enemies);
}

void BattleFraming::Observe(const Scene& scene, const GameManager& manager)
{
    if (!manager.isEnemyStartedMoving || manager.isGameOver) {
        return;
    }
    ++battle;
    if (IsFramed(scene, manager)) {
        ++framed;
    }
}

}  // namespace bf
