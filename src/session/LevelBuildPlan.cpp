#include "session/LevelBuildPlan.h"

#include <unordered_map>

#include "flow/GameManager.h"
#include "platform/content/JsonPath.h"
#include "platform/core/Object.h"

namespace bf {

LevelBuildPlan LevelBuildPlan::Of(const GameManager& manager, const nlohmann::json& doc)
{
    // The root entries by name, "" for a name two of them share: no path tells which one is meant.
    std::unordered_map<std::string, std::string> entryOf;
    for (const char* key : {"objects", "levels"}) {
        auto list = doc.find(key);
        for (size_t i = 0; list != doc.end() && list->is_array() && i < list->size(); ++i) {
            const nlohmann::json& e = (*list)[i];
            const auto name = e.is_object() ? e.find("name") : e.end();
            if (name != e.end() && name->is_string()) {
                const auto [it, added] = entryOf.emplace(name->get<std::string>(), JoinPath(std::string("/") + key, i));
                if (!added) {
                    it->second.clear();
                }
            }
        }
    }
    LevelBuildPlan plan;
    plan.isLoadLevel = manager.isLoadLevel;
    plan.levelToLoad = manager.levelToLoad;
    for (const Ref<Object>& level : manager.levels) {
        const Object* object = level.Get();
        // A level below another object is not a root entry of the file: it is always built.
        const auto it = object && !object->transform.GetParent() ? entryOf.find(object->name) : entryOf.end();
        plan.entries.push_back(it != entryOf.end() ? it->second : std::string());
    }
    return plan;
}

std::set<std::string> LevelBuildPlan::LeftOut() const
{
    std::set<std::string> leftOut;
    const auto shown = GameManager::PlannedLevel(isLoadLevel, levelToLoad, int32_t(entries.size()));
    if (!shown || *shown < 0 || size_t(*shown) >= entries.size()) {
        return leftOut;
    }
    for (const std::string& entry : entries) {
        if (!entry.empty()) {
            leftOut.insert(entry);
        }
    }
    // The shown level's entry is built, even where another slot of the list names it too.
    leftOut.erase(entries[size_t(*shown)]);
    return leftOut;
}

}  // namespace bf
