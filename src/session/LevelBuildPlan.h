#pragma once
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace bf {

class GameManager;

// Which of the scene file's levels a build of the scene leaves out: every level but the one the
// controller's Start will show, so that a level change builds one level and not the whole campaign.
// Taken from a whole build's controller (its levels, and its authored choice of level); each later
// build asks it afresh, as the stored progress and the restart state change between builds.
class LevelBuildPlan {
public:
    // The plan of a built scene's controller; `doc` is the scene file it was built from.
    static LevelBuildPlan Of(const GameManager& manager, const nlohmann::json& doc);
    // The plan as the file states it, for a first build that may leave levels out (a file already
    // checked in full): the controller's authored fields, read from its entry without building
    // anything, with the command line's level in place of the authored choice. None where the file
    // does not state them plainly (no single root object with the controller, a controller that is a
    // template's instance, a field not given): such a file is built whole first.
    static std::optional<LevelBuildPlan> Authored(const nlohmann::json& doc, std::optional<int32_t> level);

    // True when a build made with LeftOut() agrees with this plan: its controller chose as this
    // plan did, and every level it holds is the entry the plan took it for. A build that disagrees
    // must be made again whole.
    bool Agrees(const GameManager& built, const nlohmann::json& doc) const;

    // The root entries ("/levels/3") the next build may leave out: none when the level to show is
    // not known before Start (drawn at random), so that the whole scene is built as ever.
    std::set<std::string> LeftOut() const;

private:
    bool isLoadLevel = true;
    std::string levelToLoad;
    std::vector<std::string> entries;  // per level of the controller: its root entry, "" if none
};

}  // namespace bf
