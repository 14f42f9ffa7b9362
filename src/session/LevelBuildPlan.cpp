#include "session/LevelBuildPlan.h"

#include <unordered_map>

#include "flow/GameManager.h"
#include "platform/content/JsonPath.h"
#include "platform/core/Object.h"

namespace bf {

namespace {

// The root entries by name, "" for a name two of them share: no path tells which one is meant.
std::unordered_map<std::string, std::string> RootEntriesByName(const nlohmann::json& doc)
{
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
    return entryOf;
}

// The controller's component entry: the one GameManager of a root object that is no template's
// instance; nullptr if there is not exactly one such.
const nlohmann::json* AuthoredController(const nlohmann::json& doc)
{
    const nlohmann::json* found = nullptr;
    int count = 0;
    for (const char* key : {"objects", "levels"}) {
        const auto list = doc.find(key);
        if (list == doc.end() || !list->is_array()) {
            continue;
        }
        for (const nlohmann::json& object : *list) {
            const auto components = object.is_object() ? object.find("components") : object.end();
            if (components == object.end() || !components->is_array()) {
                continue;
            }
            for (const nlohmann::json& c : *components) {
                const char* classKey = c.is_object() && c.contains("component") ? "component" : "type";
                const auto type = c.is_object() ? c.find(classKey) : c.end();
                if (type != c.end() && type->is_string() && type->get<std::string>() == GameManager::kTypeName) {
                    found = object.contains("prefab") ? nullptr : &c;
                    ++count;
                }
            }
        }
    }
    return count == 1 ? found : nullptr;
}

}  // namespace

std::optional<LevelBuildPlan> LevelBuildPlan::Authored(const nlohmann::json& doc, std::optional<int32_t> level)
{
    const nlohmann::json* controller = AuthoredController(doc);
    if (!controller) {
        return std::nullopt;
    }
    const auto levels = controller->find("levels");
    const auto isLoadLevel = controller->find("isLoadLevel");
    const auto levelToLoad = controller->find("levelToLoad");
    if (levels == controller->end() || !levels->is_array() || isLoadLevel == controller->end() ||
        !isLoadLevel->is_boolean() || levelToLoad == controller->end() || !levelToLoad->is_string()) {
        return std::nullopt;
    }
    const auto entryOf = RootEntriesByName(doc);
    LevelBuildPlan plan;
    plan.isLoadLevel = level ? false : isLoadLevel->get<bool>();
    plan.levelToLoad = level ? std::to_string(*level) : levelToLoad->get<std::string>();
    for (const nlohmann::json& path : *levels) {
        if (!path.is_string()) {
            return std::nullopt;
        }
        // Only "/Name", a root by its name, is a root entry; a longer or relative path is not.
        const std::string& text = path.get_ref<const std::string&>();
        const auto it = text.size() > 1 && text[0] == '/' && text.find('/', 1) == std::string::npos
                            ? entryOf.find(text.substr(1))
                            : entryOf.end();
        plan.entries.push_back(it != entryOf.end() ? it->second : std::string());
    }
    return plan;
}

bool LevelBuildPlan::Agrees(const GameManager& built, const nlohmann::json& doc) const
{
    const LevelBuildPlan found = Of(built, doc);
    if (found.isLoadLevel != isLoadLevel || found.levelToLoad != levelToLoad || found.entries.size() != entries.size()) {
        return false;
    }
    const std::set<std::string> leftOut = LeftOut();
    for (size_t i = 0; i < entries.size(); ++i) {
        // A level left out reads as no object, so the build cannot name its entry.
        const bool absent = !built.levels[i].Get() && leftOut.count(entries[i]) > 0;
        if (found.entries[i] != entries[i] && !absent) {
            return false;
        }
    }
    return true;
}

LevelBuildPlan LevelBuildPlan::Of(const GameManager& manager, const nlohmann::json& doc)
{
    const auto entryOf = RootEntriesByName(doc);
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
