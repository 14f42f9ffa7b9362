#pragma once
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "bot/StrokePlanner.h"
#include "flow/GameManager.h"
#include "support/SceneTestContext.h"

namespace bf::realstrokes {

// The bot's way across the shown level, carried on to the enemy island's centre, where a player lets go.
inline std::vector<glm::vec3> PlannedWay(SceneTestContext& ctx)
{
    GameManager& m = ctx.Manager();
    std::optional<StrokePlanner> planner = StrokePlanner::Survey(ctx.GetScene(), m);
    if (!planner) {
        return {};
    }
    std::optional<StrokePlanner::Stroke> stroke = planner->Plan(StrokePlanner::PreferenceForAttempt(1));
    if (!stroke) {
        stroke = planner->Plan({});
    }
    if (!stroke) {
        return {};
    }
    std::vector<glm::vec3> way = stroke->path;
    way.push_back(m.enemyIsland->transform.GetPosition());
    return way;
}

// The point `fraction` of the way's length along it.
inline glm::vec3 Along(const std::vector<glm::vec3>& way, float fraction) { return PointAlong(way, fraction); }

// A finger that goes down on the way's start, moves along it at an even pace, where the screen shows
// it at each moment, and lets go at its end `frames` frames after the press. Returns the points laid
// before the release.
inline size_t Stroke(SceneTestContext& ctx, const std::vector<glm::vec3>& way, int frames)
{
    ctx.PointerDown(ctx.ScreenOf(way.front()));
    ctx.Step();
    for (int k = 1; k < frames; ++k) {
        ctx.PointerMove(ctx.ScreenOf(Along(way, float(k) / float(frames))));
        ctx.Step();
    }
    const size_t laid = ctx.Manager().pointPrefabs.size();
    ctx.PointerUp(ctx.ScreenOf(way.back()));
    ctx.Step();
    return laid;
}

}  // namespace bf::realstrokes
