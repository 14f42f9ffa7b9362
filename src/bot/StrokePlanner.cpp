/*
 * Plans the strokes that draw a bridge from the player's island to the enemy's. Survey comes
 * first: it casts rays down over a grid and keeps each cell's kind, its distance from blocked
 * ground and the shooters' ranges, and the planning methods work from that snapshot. Plan searches
 * the grid for the cheapest way, pulls it straight, trims its ends and measures it, weakening the
 * tower preferences until the stroke fits the drawing budget. CrossingStrokes uses the same grid
 * to aim straight strokes through blocked patches inside the drawable area.
 */
#include "bot/StrokePlanner.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>

#include "flow/GameManager.h"
#include "platform/core/Scene.h"
#include "platform/physics/PhysicsSystem.h"
#include "towers/Attacker.h"
#include "towers/EnemyAttacker.h"

namespace bf {
namespace {

constexpr float kProbeHeightUnits = 80.0f;
constexpr float kMarginAroundIslandsUnits = 8.0f;
constexpr float kSampleStepUnits = 0.1f;
constexpr float kMinCostFactor = 0.25f;
constexpr float kMaxSeek = 0.6f;
constexpr float kEdgeComfortUnits = 1.5f;  // closer than this to an edge costs a little more
constexpr float kEdgePenalty = 0.3f;
constexpr float kPressReachUnits = 3.5f;  // a crossing stroke's press at most this far off the centre
constexpr float kIslandMarginUnits = 0.75f;  // and this far inside the island's rim

const char* const kDrawAreaTag = "DrawArea";

bool IsIslandTag(const std::string& tag) { return tag == "PlayerIsland" || tag == "EnemyIsland"; }

float Flat(glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

// Copies position and range as they are now, so a tower that moves, dies or changes range
// afterwards calls for a new survey. Templates, destroyed and inactive objects are left out, as
// they would bend the path around towers that are not there.
template <class ShooterType>
void CollectShooters(const Scene& scene, bool playerSide, std::vector<StrokePlanner::Shooter>& out)
{
    for (const auto& o : scene.Objects()) {
        if (o->IsTemplate() || o->IsDestroyed() || !o->ActiveInHierarchy()) {
            continue;
        }
        if (const auto* s = o->GetComponent<ShooterType>()) {
            out.push_back({o->transform.GetPosition(), s->range, playerSide});
        }
    }
}

}  // namespace

std::optional<StrokePlanner> StrokePlanner::Survey(Scene& scene, const GameManager& manager)
{
    const Object* player = manager.playerIsland.Get();
    const Object* enemy = manager.enemyIsland.Get();
    const PhysicsSystem* physics = PhysicsSystem::Of(scene);
    if (!player || !enemy || !physics) {
        return std::nullopt;
    }
    StrokePlanner p;
    p.playerCenter = player->transform.GetPosition();
    p.enemyCenter = enemy->transform.GetPosition();
    p.islandRadius = manager.islandRadius;
    p.budget = float(manager.drawLength);
    const float margin = manager.islandRadius + kMarginAroundIslandsUnits;
    const glm::vec2 lo = glm::min(glm::vec2(p.playerCenter.x, p.playerCenter.z), glm::vec2(p.enemyCenter.x, p.enemyCenter.z)) -
                         glm::vec2(margin);
    const glm::vec2 hi = glm::max(glm::vec2(p.playerCenter.x, p.playerCenter.z), glm::vec2(p.enemyCenter.x, p.enemyCenter.z)) +
                         glm::vec2(margin);
    p.origin = glm::vec3(lo.x, 0.0f, lo.y);
    p.width = int(std::ceil((hi.x - lo.x) / kCellUnits));
    p.height = int(std::ceil((hi.y - lo.y) / kCellUnits));
    const size_t n = size_t(p.width) * size_t(p.height);
    p.cells.assign(n, kBlocked);
    p.drawHeight.assign(n, 0.0f);

    // Straight down through every cell, once against the draw area's layers and once against the
    // islands', as the game's own casts see them.
    for (int z = 0; z < p.height; ++z) {
        for (int x = 0; x < p.width; ++x) {
            const glm::vec3 c = p.CellCenter(x, z);
            Ray ray;
            ray.origin = glm::vec3(c.x, kProbeHeightUnits, c.z);
            ray.direction = glm::vec3(0.0f, -1.0f, 0.0f);
            const int i = p.Index(x, z);
            const auto draw = physics->Raycast(ray, manager.layerMask);
            const bool isDraw = draw && draw->object && draw->object->tag == kDrawAreaTag;
            // A second cast is needed because one column can hold both surfaces, the island and
            // the draw area beneath it, each on its own layers.
            const auto land = physics->Raycast(ray, manager.palyerEnemyLandMask);
            const bool isIsland = land && land->object && IsIslandTag(land->object->tag);
            if (isDraw) {
                p.drawHeight[size_t(i)] = draw->point.y;
            }
            p.cells[size_t(i)] = isDraw && isIsland ? kDrawUnderIsland : isDraw ? kDraw : isIsland ? kIsland : kBlocked;
        }
    }

    // Distance to the nearest blocked cell (two-pass chamfer), the grid's outside counting as blocked.
    const float inf = std::numeric_limits<float>::max() / 4.0f;
    p.clearance.assign(n, inf);
    for (size_t i = 0; i < n; ++i) {
        if (p.cells[i] == kBlocked) {
            p.clearance[i] = 0.0f;
        }
    }
    const float straight = kCellUnits;
    const float diagonal = kCellUnits * std::sqrt(2.0f);
    // Offers a cell the distance of one neighbour plus the step to it. A neighbour outside the
    // grid counts as 0, so a cell at the border ends no higher than kCellUnits.
    auto relax = [&](int x, int z, int dx, int dz, float step) {
        const int nx = x + dx, nz = z + dz;
        const float from = p.Inside(nx, nz) ? p.clearance[size_t(p.Index(nx, nz))] : 0.0f;
        float& here = p.clearance[size_t(p.Index(x, z))];
        here = std::min(here, from + step);
    };
    // This pass carries distances from lower x and z, the next one from higher. Each reads
    // neighbours it has already visited, so the scan order and the offsets must match.
    for (int z = 0; z < p.height; ++z) {
        for (int x = 0; x < p.width; ++x) {
            relax(x, z, -1, 0, straight);
            relax(x, z, 0, -1, straight);
            relax(x, z, -1, -1, diagonal);
            relax(x, z, 1, -1, diagonal);
        }
    }
    for (int z = p.height - 1; z >= 0; --z) {
        for (int x = p.width - 1; x >= 0; --x) {
            relax(x, z, 1, 0, straight);
            relax(x, z, 0, 1, straight);
            relax(x, z, 1, 1, diagonal);
            relax(x, z, -1, 1, diagonal);
        }
    }

    CollectShooters<Attacker>(scene, true, p.shooters);
    CollectShooters<EnemyAttacker>(scene, false, p.shooters);
    return p;
}

glm::vec3 StrokePlanner::CellCenter(int x, int z) const
{
    return origin + glm::vec3((float(x) + 0.5f) * kCellUnits, 0.0f, (float(z) + 0.5f) * kCellUnits);
}

// Floor, not truncation, keeps points just outside the grid outside: an offset of -0.5 cells gives
// -1, where a plain cast would give 0, a valid cell.
glm::ivec2 StrokePlanner::CellOf(glm::vec3 p) const
{
    return {int(std::floor((p.x - origin.x) / kCellUnits)), int(std::floor((p.z - origin.z) / kCellUnits))};
}

bool StrokePlanner::Walkable(int index) const
{
    const uint8_t c = cells[size_t(index)];
    return c != kBlocked && clearance[size_t(index)] >= kEdgeClearanceUnits;
}

// Cost per unit of length over a cell, where 1 is neutral. Ranges add up: with avoidEnemyRange 3
// and two enemy shooters in reach the factor is 7, while two player shooters at seekPlayerRange
// 0.5 sum to 1, are capped at 0.6 and give 0.4. A clearance of 0.5 then multiplies the result by 1
// + 0.3 * 1.0 = 1.3.
float StrokePlanner::CostFactor(int index, const Preference& preference) const
{
    const int x = index % width;
    const int z = index / width;
    glm::vec3 at = CellCenter(x, z);
    at.y = drawHeight[size_t(index)];
    float danger = 0.0f;
    float seek = 0.0f;
    for (const Shooter& s : shooters) {
        if (glm::distance(s.position, at) < s.range) {
            (s.playerSide ? seek : danger) += s.playerSide ? preference.seekPlayerRange : preference.avoidEnemyRange;
        }
    }
    float factor = 1.0f + danger - std::min(seek, kMaxSeek);
    const float edge = clearance[size_t(index)];
    if (edge < kEdgeComfortUnits) {
        factor *= 1.0f + kEdgePenalty * (kEdgeComfortUnits - edge);
    }
    return std::max(factor, kMinCostFactor);
}

// A* over the eight neighbours of each cell, from the player island's cell to the enemy island's.
// Returns cell indices in walking order, or an empty list when either centre lies off the grid,
// the goal cannot be reached, or both centres share one cell.
std::vector<int> StrokePlanner::FindCells(const Preference& preference) const
{
    const glm::ivec2 s = CellOf(playerCenter);
    const glm::ivec2 g = CellOf(enemyCenter);
    if (!Inside(s.x, s.y) || !Inside(g.x, g.y)) {
        return {};
    }
    const int start = Index(s.x, s.y);
    const int goal = Index(g.x, g.y);
    const size_t n = cells.size();
    // Factors are worked out once per cell, since each costs a pass over the shooters. Unwalkable
    // cells keep 1, which matters only for the start, as the search enters no other such cell.
    std::vector<float> factor(n, 1.0f);
    for (size_t i = 0; i < n; ++i) {
        if (Walkable(int(i))) {
            factor[i] = CostFactor(int(i), preference);
        }
    }
    std::vector<float> cost(n, std::numeric_limits<float>::max());
    std::vector<int> from(n, -1);
    using Entry = std::pair<float, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    const glm::vec3 goalCenter = CellCenter(g.x, g.y);
    // No cell costs less than kMinCostFactor per unit, so this never exceeds the true remaining
    // cost, and the path is the cheapest when the goal first comes off the queue. Lowering the
    // floor in CostFactor alone would break that.
    auto estimate = [&](int i) { return Flat(CellCenter(i % width, i / width), goalCenter) * kMinCostFactor; };
    cost[size_t(start)] = 0.0f;
    open.push({estimate(start), start});
    while (!open.empty()) {
        const auto [f, i] = open.top();
        open.pop();
        if (i == goal) {
            break;
        }
        const float here = cost[size_t(i)];
        if (f > here + estimate(i) + 1e-4f) {
            continue;  // a stale entry: a cheaper way here was found after it was queued
        }
        const int x = i % width;
        const int z = i / width;
        for (int dz = -1; dz <= 1; ++dz) {
            for (int dx = -1; dx <= 1; ++dx) {
                if ((dx == 0 && dz == 0) || !Inside(x + dx, z + dz)) {
                    continue;
                }
                const int j = Index(x + dx, z + dz);
                if (!Walkable(j)) {
                    continue;
                }
                // No cutting between two blocked corners.
                if (dx != 0 && dz != 0 && (!Walkable(Index(x + dx, z)) || !Walkable(Index(x, z + dz)))) {
                    // One unwalkable side is enough to refuse the diagonal, so the path cannot
                    // clip a corner of the water.
                    continue;
                }
                const float step = (dx != 0 && dz != 0 ? std::sqrt(2.0f) : 1.0f) * kCellUnits;
                const float next = here + step * 0.5f * (factor[size_t(i)] + factor[size_t(j)]);
                if (next < cost[size_t(j)]) {
                    cost[size_t(j)] = next;
                    from[size_t(j)] = i;
                    open.push({next + estimate(j), j});
                }
            }
        }
    }
    if (from[size_t(goal)] < 0) {
        return {};
    }
    std::vector<int> path;
    for (int i = goal; i >= 0; i = from[size_t(i)]) {
        path.push_back(i);
        if (i == start) {
            break;
        }
    }
    std::reverse(path.begin(), path.end());
    return path;
}

// Samples both ends and points at most half a cell apart. A sample off the grid, on unwalkable
// ground or dearer than maxFactor fails the whole segment; the small tolerance lets a cell exactly
// as dear as the limit pass.
bool StrokePlanner::SegmentClear(glm::vec3 a, glm::vec3 b, float maxFactor, const Preference& preference) const
{
    const float length = Flat(a, b);
    const int steps = std::max(1, int(std::ceil(length / (kCellUnits * 0.5f))));
    for (int k = 0; k <= steps; ++k) {
        const glm::vec3 p = glm::mix(a, b, float(k) / float(steps));
        const glm::ivec2 c = CellOf(p);
        if (!Inside(c.x, c.y)) {
            return false;
        }
        const int i = Index(c.x, c.y);
        if (!Walkable(i) || CostFactor(i, preference) > maxFactor + 1e-4f) {
            return false;
        }
    }
    return true;
}

// Needs at least one cell, which Plan ensures by turning away paths shorter than two.
std::vector<glm::vec3> StrokePlanner::Smooth(const std::vector<int>& path, const Preference& preference) const
{
    std::vector<glm::vec3> centers;
    std::vector<float> factors;
    for (int i : path) {
        centers.push_back(CellCenter(i % width, i / width));
        factors.push_back(CostFactor(i, preference));
    }
    // Pull the string tight: a shortcut may not cross worse ground than the stretch it replaces.
    std::vector<glm::vec3> out{centers.front()};
    size_t i = 0;
    while (i + 1 < centers.size()) {
        size_t best = i + 1;
        float worst = std::max(factors[i], factors[i + 1]);
        // Goes on after a failure and keeps the farthest clear cell, because a bend can block a
        // near shortcut and leave a longer one open. The limit grows with the stretch: for factors
        // 1, 1, 4, 1 a jump to the third or fourth cell may cross ground up to 4.
        for (size_t j = i + 2; j < centers.size(); ++j) {
            worst = std::max(worst, factors[j]);
            if (SegmentClear(centers[i], centers[j], worst, preference)) {
                best = j;
            }
        }
        out.push_back(centers[best]);
        i = best;
    }
    return out;
}

// Cuts each segment into pieces of at most 0.1 units and tests their middles; 0.25 units make
// three pieces of about 0.083. Once counting has started, pieces off the draw area count as well.
// A path that never touches the draw area has length 0.
float StrokePlanner::DrawnLength(const std::vector<glm::vec3>& path) const
{
    // What the bar will count: from the first point over the draw area until a point close enough
    // to the enemy island's centre for the release to count is down.
    float length = 0.0f;
    bool started = false;
    for (size_t s = 0; s + 1 < path.size(); ++s) {
        const float segment = Flat(path[s], path[s + 1]);
        const int steps = std::max(1, int(std::ceil(segment / kSampleStepUnits)));
        for (int k = 0; k < steps; ++k) {
            const glm::vec3 p = glm::mix(path[s], path[s + 1], (float(k) + 0.5f) / float(steps));
            const glm::ivec2 c = CellOf(p);
            const bool overDraw = Inside(c.x, c.y) && (cells[size_t(Index(c.x, c.y))] == kDraw ||
                                                       cells[size_t(Index(c.x, c.y))] == kDrawUnderIsland);
            if (!started && !overDraw) {
                continue;
            }
            started = true;
            if (overDraw && Flat(p, enemyCenter) < islandRadius - 1.0f) {
                return length;
            }
            length += segment / float(steps);
        }
    }
    return length;
}

StrokePlanner::Stroke StrokePlanner::Finish(std::vector<glm::vec3> path) const
{
    // Press and release a little way out from the centres, along the path.
    auto cut = [&](std::vector<glm::vec3>& pts, glm::vec3 center) {
        for (size_t s = 0; s + 1 < pts.size(); ++s) {
            const float a = Flat(pts[s], center);
            const float b = Flat(pts[s + 1], center);
            if (a < kPressInsetUnits && b >= kPressInsetUnits) {
                // Finds where the path leaves the inset circle by distance alone: with the ends at
                // 0 and twice kPressInsetUnits from the centre, t is 0.5. The point moves there
                // and everything before it goes; a path that never leaves the circle stays as it
                // is.
                const float t = (kPressInsetUnits - a) / std::max(b - a, 1e-4f);
                pts[s] = glm::mix(pts[s], pts[s + 1], std::clamp(t, 0.0f, 1.0f));
                pts.erase(pts.begin(), pts.begin() + long(s));
                return;
            }
        }
    };
    cut(path, playerCenter);
    // cut trims only the front, so the path is turned round for the enemy end and then back, which
    // leaves it running from player to enemy.
    std::reverse(path.begin(), path.end());
    cut(path, enemyCenter);
    std::reverse(path.begin(), path.end());
    // The finger is over whatever surface the game's ray will meet there.
    for (glm::vec3& p : path) {
        const glm::ivec2 c = CellOf(p);
        if (Inside(c.x, c.y)) {
            const uint8_t kind = cells[size_t(Index(c.x, c.y))];
            p.y = kind == kDraw ? drawHeight[size_t(Index(c.x, c.y))] : 0.0f;
        }
    }
    Stroke stroke;
    stroke.path = std::move(path);
    stroke.drawnLength = DrawnLength(stroke.path);
    return stroke;
}

// Both weights halve after each stroke that is too long: 3 gives tries at 3, 1.5, 0.75, 0.375 and
// 0.1875, then a sixth at 0. The edge penalty stays throughout. No result means no way across, or
// none that fits.
std::optional<StrokePlanner::Stroke> StrokePlanner::Plan(Preference preference) const
{
    for (int weaken = 0; weaken <= 5; ++weaken) {
        const std::vector<int> found = FindCells(preference);
        if (found.size() < 2) {
            return std::nullopt;  // no way across at all
        }
        Stroke stroke = Finish(Smooth(found, preference));
        if (stroke.drawnLength <= budget - kBudgetMarginUnits) {
            return stroke;
        }
        if (preference.avoidEnemyRange == 0.0f && preference.seekPlayerRange == 0.0f) {
            break;  // the shortest way does not fit either
        }
        preference.avoidEnemyRange = weaken == 4 ? 0.0f : preference.avoidEnemyRange * 0.5f;
        preference.seekPlayerRange = weaken == 4 ? 0.0f : preference.seekPlayerRange * 0.5f;
    }
    return std::nullopt;
}

// Tests p and four points around it, so a press or release too near the rim is refused. Land over
// the draw area counts as island.
bool StrokePlanner::WellOnIsland(glm::vec3 p) const
{
    for (const glm::vec3 d : {glm::vec3(0.0f), glm::vec3(kIslandMarginUnits, 0, 0), glm::vec3(-kIslandMarginUnits, 0, 0),
                              glm::vec3(0, 0, kIslandMarginUnits), glm::vec3(0, 0, -kIslandMarginUnits)}) {
        const glm::ivec2 c = CellOf(p + d);
        if (!Inside(c.x, c.y)) {
            return false;
        }
        const uint8_t kind = cells[size_t(Index(c.x, c.y))];
        if (kind != kIsland && kind != kDrawUnderIsland) {
            return false;
        }
    }
    return true;
}

// Returns at most one stroke per obstacle, and none for an obstacle that no tried line can cross
// from island to island. Unlike those of Plan, the strokes are not held against the budget.
std::vector<StrokePlanner::Stroke> StrokePlanner::CrossingStrokes() const
{
    // The drawable area's bounds, in cells.
    int x0 = width, z0 = height, x1 = -1, z1 = -1;
    for (int z = 0; z < height; ++z) {
        for (int x = 0; x < width; ++x) {
            const uint8_t c = cells[size_t(Index(x, z))];
            if (c == kDraw || c == kDrawUnderIsland) {
                x0 = std::min(x0, x), x1 = std::max(x1, x), z0 = std::min(z0, z), z1 = std::max(z1, z);
            }
        }
    }
    std::vector<Stroke> out;
    if (x1 < 0) {
        return out;
    }
    // Each obstacle is a 4-connected run of water cells inside the bounds.
    std::vector<int> component(cells.size(), -1);
    for (int z = z0; z <= z1; ++z) {
        for (int x = x0; x <= x1; ++x) {
            const int start = Index(x, z);
            if (cells[size_t(start)] != kBlocked || component[size_t(start)] >= 0) {
                continue;
            }
            const int id = start;
            std::vector<int> members{start};
            component[size_t(start)] = id;
            // members is queue and result at once: it grows while the loop runs, so cells are read
            // by index and not through iterators, which push_back can invalidate. Labelling a cell
            // as it is queued keeps it from entering twice.
            for (size_t k = 0; k < members.size(); ++k) {
                const int cx = members[k] % width, cz = members[k] / width;
                const int next[4][2] = {{cx + 1, cz}, {cx - 1, cz}, {cx, cz + 1}, {cx, cz - 1}};
                for (const auto& n : next) {
                    if (n[0] < x0 || n[0] > x1 || n[1] < z0 || n[1] > z1) {
                        continue;
                    }
                    const int j = Index(n[0], n[1]);
                    if (cells[size_t(j)] == kBlocked && component[size_t(j)] < 0) {
                        component[size_t(j)] = id;
                        members.push_back(j);
                    }
                }
            }
            if (members.size() < 4) {
                continue;  // a sliver at the bounds' corner, not an obstacle
            }
            // Aim as near the middle of the obstacle as a straight stroke can: from a press on the
            // player's island through a cell of it to a release on the enemy's, letting go as near the
            // enemy island's centre as it may, as a player aims.
            glm::vec3 mean(0.0f);
            for (int i : members) {
                mean += CellCenter(i % width, i / width);
            }
            mean /= float(members.size());
            // The mean of a curved obstacle can lie outside it, so its own cells are tried,
            // nearest to the mean first.
            std::sort(members.begin(), members.end(), [&](int a, int b) {
                return Flat(CellCenter(a % width, a / width), mean) < Flat(CellCenter(b % width, b / width), mean);
            });
            glm::vec3 press{0.0f}, release{0.0f};
            bool found = false;
            for (size_t m = 0; m < members.size() && !found; ++m) {
                const glm::vec3 aim = CellCenter(members[m] % width, members[m] / width);
                float best = std::numeric_limits<float>::max();
                // Presses vary along x only, and the 1e-3 keeps rounding from dropping the last
                // one. Among the valid presses for one aim cell, the release nearest the enemy
                // centre wins.
                for (float dx = -kPressReachUnits; dx <= kPressReachUnits + 1e-3f; dx += kCellUnits * 0.5f) {
                    const glm::vec3 p = playerCenter + glm::vec3(dx, 0.0f, 0.0f);
                    const glm::vec3 ahead = aim - p;
                    if (std::abs(ahead.z) < 1e-3f) {
                        continue;
                    }
                    // Extends the line from press through aim to the enemy centre's z: in x and z,
                    // from (1, 0) through (0, 10) with the centre at z 20, the scale is 2 and the
                    // release lands at x -1. The check above keeps the divisor away from zero.
                    const glm::vec3 r = p + ahead * ((enemyCenter.z - p.z) / ahead.z);
                    if (WellOnIsland(p) && WellOnIsland(r) && Flat(r, enemyCenter) < best) {
                        best = Flat(r, enemyCenter);
                        press = p;
                        release = r;
                        found = true;
                    }
                }
            }
            if (!found) {
                continue;
            }
            press.y = release.y = 0.0f;
            Stroke stroke;
            stroke.path = {press, release};
            stroke.drawnLength = DrawnLength(stroke.path);
            out.push_back(stroke);
        }
    }
    return out;
}

// Cycles through five settings, so repeated attempts get different weights: attempts 1 to 5 take
// them in order, 6 starts over, and 0 or less counts as 1.
StrokePlanner::Preference StrokePlanner::PreferenceForAttempt(int32_t attempt)
{
    static constexpr Preference kOrder[] = {{3.0f, 0.5f}, {6.0f, 0.7f}, {1.5f, 0.3f}, {0.0f, 0.0f}, {10.0f, 0.8f}};
    const int count = int(std::size(kOrder));
    return kOrder[size_t(((std::max(attempt, 1) - 1) % count + count) % count)];
}

// Distances include height. For segments of 3 and 1 and a fraction of 0.875, 3.5 units are to go,
// 3 are used up and the point is halfway along the second. Zero-length segments are passed over to
// avoid dividing by zero. The fallback is the last point, so way must hold at least one.
glm::vec3 PointAlong(const std::vector<glm::vec3>& way, float fraction)
{
    float total = 0.0f;
    for (size_t i = 0; i + 1 < way.size(); ++i) {
        total += glm::distance(way[i], way[i + 1]);
    }
    float left = total * fraction;
    for (size_t i = 0; i + 1 < way.size(); ++i) {
        const float length = glm::distance(way[i], way[i + 1]);
        if (left <= length && length > 0.0f) {
            return glm::mix(way[i], way[i + 1], left / length);
        }
        left -= length;
    }
    return way.back();
}

}  // namespace bf
