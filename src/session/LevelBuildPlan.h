#pragma once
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

    // The root entries ("/levels/3") the next build may leave out: none when the level to show is
    // not known before Start (drawn at random), so that the whole scene is built as ever.
    std::set<std::string> LeftOut() const;

private:
    bool isLoadLevel = true;
    std::string levelToLoad;
    std::vector<std::string> entries;  // per level of the controller: its root entry, "" if none
};

}  // namespace bf
