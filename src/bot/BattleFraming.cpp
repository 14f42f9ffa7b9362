#include "bot/BattleFraming.h"

#include "flow/GameManager.h"
#include "platform/core/Scene.h"
#include "platform/render/DrawnView.h"

namespace bf {
namespace {

bool OnScreen(const Scene& scene, glm::vec3 world)
{
    const glm::vec3 p = DrawnView::WorldToScreenPoint(scene, world);
    return p.z > 0.0f && p.x >= 0.0f && p.y >= 0.0f && p.x <= scene.screenSize.x && p.y <= scene.screenSize.y;
}

bool AllOnScreen(const Scene& scene, const std::vector<Ref<Object>>& units)
{
    const glm::vec3 top(0.0f, BattleFraming::kUnitTopUnits, 0.0f);
    for (const Ref<Object>& ref : units) {
        const Object* o = ref.Get();
        if (!o || o->IsDestroyed()) {
            continue;
        }
        const glm::vec3 at = o->transform.GetPosition();
        if (!OnScreen(scene, at) || !OnScreen(scene, at + top)) {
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
