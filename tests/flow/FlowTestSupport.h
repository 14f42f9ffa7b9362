#pragma once
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "flow/GameManager.h"
#include "platform/core/Scene.h"
#include "support/Fixtures.h"
#include "support/SceneTestContext.h"

namespace bf::flowtest {

inline constexpr const char* kThreeLevels = "flow/three_levels.json";

// Every soldier standing in the scene, in creation order (clones of the soldier template are tagged
// "Player").
inline std::vector<Ref<Object>> Soldiers(Scene& scene) { return scene.FindAllWithTag("Player"); }

inline std::string LevelShown(GameManager& m)
{
    Object* level = m.currentLevel.Get();
    return level ? level->name : std::string("(none)");
}

// Run options by name, one at a time: With().Seed(3).Data(dir.Path()).
struct With {
    SceneTestContext::Options options;
    With& Seed(uint64_t seed) { options.seed = seed; return *this; }
    With& Level(int32_t level) { options.level = level; return *this; }
    With& Dt(float dt) { options.dt = dt; return *this; }
    With& Data(const std::string& dataDir) { options.dataDir = dataDir; return *this; }
    With& FreshProcess(bool fresh) { options.freshProcess = fresh; return *this; }
    With& Stamp(const std::string& path) { options.contentStamp = path; return *this; }
    operator SceneTestContext::Options() const { return options; }
};

inline int Arg(const SdkCall& call, const char* name) { return call.args.at(name).get<int>(); }

// A data folder that outlives one SceneTestContext, so that a second one can play "the app was opened
// again", and that can hold stored progress before the first scene starts.
using TempDataDir = fixture::TempDir;

inline nlohmann::json LoadFixture(const std::string& name = kThreeLevels) { return fixture::Read(name); }
using fixture::Named;
inline nlohmann::json& ComponentEntry(nlohmann::json& object, const std::string& type)
{
    return fixture::ComponentOf(object, type);
}

inline nlohmann::json& ControllerEntry(nlohmann::json& doc)
{
    return ComponentEntry(Named(doc["objects"], "GameManager"), "GameManager");
}

// The spawn rule, checked over soldiers in the order they were made: the next position in order,
// scattered by up to 2 on x and z with y kept, until the last position has been used; then exactly onto
// one of the positions, after which the order continues from there. Returns "" or what broke the rule.
inline std::string CheckSpawnSequence(const std::vector<glm::vec3>& soldiers, const std::vector<glm::vec3>& spawns,
                                      int startIndex = -1)
{
    int index = startIndex;
    const int last = int(spawns.size()) - 1;
    for (size_t i = 0; i < soldiers.size(); ++i) {
        const glm::vec3 p = soldiers[i];
        if (index < last) {
            ++index;
            const glm::vec3 s = spawns[size_t(index)];
            if (p.y != s.y || std::abs(p.x - s.x) > 2.0f || std::abs(p.z - s.z) > 2.0f) {
                return "soldier " + std::to_string(i) + " is not within 2 of spawn position " + std::to_string(index);
            }
        } else {
            int exact = -1;
            for (size_t k = 0; k < spawns.size(); ++k) {
                if (spawns[k] == p) {
                    exact = int(k);
                }
            }
            if (exact < 0) {
                return "soldier " + std::to_string(i) + " should stand exactly on a spawn position";
            }
            index = exact;
        }
    }
    return "";
}

inline std::vector<glm::vec3> Positions(const std::vector<Ref<Object>>& objects)
{
    std::vector<glm::vec3> out;
    for (const auto& o : objects) {
        out.push_back(o->transform.GetPosition());
    }
    return out;
}

}  // namespace bf::flowtest
