#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

namespace bf {

class Scene;
class GameManager;

// Where the bot means to drag its finger: a press on its own island, a way across the drawable area
// that keeps clear of its edges, and a release near the middle of the enemy island. It finds that way
// the way a player reads the level: the draw area, its gaps and obstacles, the budget, and the range
// rings of the towers on both sides.
class StrokePlanner {
public:
    static constexpr float kCellUnits = 0.5f;
    static constexpr float kEdgeClearanceUnits = 0.8f;  // the path keeps this far from the area's edge
    static constexpr float kBudgetMarginUnits = 1.5f;   // drawn length left unused, for chords and jitter
    static constexpr float kPressInsetUnits = 1.5f;     // press and release this far from island centres

    struct Shooter {
        glm::vec3 position{0.0f};
        float range = 0.0f;
        bool playerSide = false;
    };

    // How much the path cares about towers; zero weights give the shortest way.
    struct Preference {
        float avoidEnemyRange = 0.0f;  // extra cost per unit inside an enemy tower's reach
        float seekPlayerRange = 0.0f;  // cost taken off per unit inside a player tower's reach (below 1)
    };

    struct Stroke {
        std::vector<glm::vec3> path;  // world points: the press first, the release last
        float drawnLength = 0.0f;     // of the part over the draw area, as the bar will count it
    };

    // Reads the shown level through the same ray casts the game uses. Null without islands.
    static std::optional<StrokePlanner> Survey(Scene& scene, const GameManager& manager);

    // The cheapest stroke for the preference whose drawn length fits the budget; tries weaker
    // preferences down to the shortest way before giving up.
    std::optional<Stroke> Plan(Preference preference) const;

    // The preferences the bot tries, one per attempt at a level, in order.
    static Preference PreferenceForAttempt(int32_t attempt);

    // For each obstacle between the islands (a hole, channel or reef: water inside the drawable
    // area's bounds), a straight stroke from the player's island to the enemy island that crosses it,
    // where one exists. A drawing along any of them must be washed away.
    std::vector<Stroke> CrossingStrokes() const;

    const std::vector<Shooter>& Shooters() const { return shooters; }
    float Budget() const { return budget; }

private:
    enum Cell : uint8_t { kBlocked = 0, kDraw = 1, kIsland = 2, kDrawUnderIsland = 3 };

    int Index(int x, int z) const { return z * width + x; }
    bool Inside(int x, int z) const { return x >= 0 && z >= 0 && x < width && z < height; }
    glm::vec3 CellCenter(int x, int z) const;
    glm::ivec2 CellOf(glm::vec3 p) const;
    bool Walkable(int index) const;
    float CostFactor(int index, const Preference& preference) const;
    std::vector<int> FindCells(const Preference& preference) const;
    std::vector<glm::vec3> Smooth(const std::vector<int>& cells, const Preference& preference) const;
    bool SegmentClear(glm::vec3 a, glm::vec3 b, float maxFactor, const Preference& preference) const;
    Stroke Finish(std::vector<glm::vec3> path) const;
    float DrawnLength(const std::vector<glm::vec3>& path) const;
    bool WellOnIsland(glm::vec3 p) const;

    glm::vec3 origin{0.0f};  // corner of cell (0, 0) at y = 0
    int width = 0;
    int height = 0;
    std::vector<uint8_t> cells;
    std::vector<float> clearance;   // distance to the nearest blocked cell
    std::vector<float> drawHeight;  // y of the draw area's surface where there is one
    std::vector<Shooter> shooters;
    glm::vec3 playerCenter{0.0f};
    glm::vec3 enemyCenter{0.0f};
    float islandRadius = 6.0f;
    float budget = 0.0f;
};

// The point `fraction` (0 to 1) of a way's length along it: where a finger that follows the way at
// an even pace is. The way must not be empty.
glm::vec3 PointAlong(const std::vector<glm::vec3>& way, float fraction);

}  // namespace bf
