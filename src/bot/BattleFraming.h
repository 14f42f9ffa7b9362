#pragma once
#include <cstdint>

namespace bf {

class Scene;
class GameManager;

// How well the picture keeps the fight in view: a battle frame (from the march's start to the level's
// end) is framed when every released, living unit of both armies shows inside the screen, as drawn,
// from its feet to kUnitTopUnits above them.
class BattleFraming {
public:
    static constexpr float kUnitTopUnits = 1.6f;  // a unit's head

    // Call once per frame after Scene::RunFrame.
    void Observe(const Scene& scene, const GameManager& manager);

    int64_t BattleFrames() const { return battle; }
    int64_t FramedFrames() const { return framed; }
    // 1 when there were no battle frames.
    float FramedShare() const { return battle > 0 ? float(framed) / float(battle) : 1.0f; }

    static bool IsFramed(const Scene& scene, const GameManager& manager);

private:
    int64_t battle = 0;
    int64_t framed = 0;
};

}  // namespace bf
