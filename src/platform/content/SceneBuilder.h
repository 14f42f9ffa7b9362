#pragma once
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/content/ComponentRegistry.h"
#include "platform/core/FieldVisitor.h"
#include "platform/core/Result.h"

namespace bf {

class Material;
class Object;
class Scene;

// A reference read from a field, resolved once every object it may name has been built.
struct PendingRef {
    enum class Slot { Object, ListItem, Component } slot = Slot::Object;
    Ref<Object>* object = nullptr;
    std::vector<Ref<Object>>* list = nullptr;
    size_t index = 0;
    Handle* handle = nullptr;
    const char* typeName = nullptr;
    bool (*matches)(const Component&) = nullptr;
    RefKind kind = RefKind::Object;
    std::string target;
    Object* root = nullptr;  // what a relative path starts from
    bool inTemplate = false;
    std::string jsonPath;
};

// One build of the scene file into a scene: the real one, or the trial build that checks the file.
// Templates come first, complete with their references, then the objects and the levels; every fault
// is added to `errors` with its JSON path, and the build goes on to find the rest.
//
// `leaveOut` names root entries ("/levels/3") that this build does not make at all: a reference into
// one reads as no object, as it would once the object was destroyed. Only a root whose name no other
// root or template has is left out, so that no path finds another object in its place; any other
// entry named there is built as usual.
class SceneBuilder {
public:
    SceneBuilder(Scene& scene, const nlohmann::json& doc, const std::string& file,
                 const std::map<std::string, std::shared_ptr<Material>>& materials, Errors& errors, bool checks,
                 std::set<std::string> leaveOut = {})
        : scene(scene), doc(doc), file(file), materials(materials), errors(errors), checks(checks),
          leaveOut(std::move(leaveOut))
    {
    }

    // True when this build added no error.
    bool Run();

    void Error(const std::string& path, const std::string& message) { errors.push_back({file, path, message}); }

    Scene& scene;
    const nlohmann::json& doc;
    const std::string& file;
    const std::map<std::string, std::shared_ptr<Material>>& materials;
    Errors& errors;
    bool checks;
    std::map<std::string, int> layers;
    std::map<std::string, Object*> templates;
    std::vector<PendingRef> pending;
    std::map<const Object*, std::string> paths;
    std::map<const Component*, std::string> componentPaths;  // of the entry that set its fields
    std::vector<Component*> loaded;
    // The values of secret fields read so far: no error message may show them.
    std::vector<std::string> secrets;
    // Where the levels are read as builds need them: makes the entry of /levels/i whole before it
    // is built; false if it cannot be read.
    std::function<bool(size_t)> readLevel;

private:
    Object* BuildObject(const nlohmann::json& entry, const std::string& path, Object* parent, Object* root,
                        bool inTemplate);
    void ReadComponent(Component& component, const nlohmann::json& entry, const std::string& path, Object* root,
                       bool inTemplate, const ComponentRegistry::Entry& type);
    void ResolvePending(size_t from);
    Object* ResolvePath(const std::string& target, Object* root) const;
    void HideSecrets(size_t fromError);
    // The entries of `leaveOut` that may be left out, by path, with their names.
    std::map<std::string, std::string> LeavableRoots() const;
    bool IsLeftOut(const std::string& target) const;

    std::unordered_map<std::string, std::vector<Object*>> rootsByName;  // in creation order
    std::set<std::string> leaveOut;
    std::set<std::string> leftOutRoots;  // by name
    size_t objectLimit = 0;
    bool objectLimitReported = false;
};

}  // namespace bf
