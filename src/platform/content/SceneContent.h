#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace bf {

class Scene;
class Object;
class Material;
class Component;

// What a content check can see of a freshly built scene, to report faults with their JSON paths.
class ContentCheck {
public:
    ContentCheck(const Scene& scene, const std::map<const Object*, std::string>& paths, std::vector<std::string>& errors,
                 const std::string& file)
        : scene(scene), paths(paths), errors(errors), file(file)
    {
    }
    const Scene& scene;
    std::string PathOf(const Object* object) const;
    // The JSON path of a component's entry; on a template instance the template's components count
    // first, as they do in the built object.
    std::string PathOf(const Component& component) const;
    void Error(const std::string& jsonPath, const std::string& message) const;

private:
    const std::map<const Object*, std::string>& paths;
    std::vector<std::string>& errors;
    const std::string& file;
};

// The one scene file, parsed and checked. Every fault is reported as "FILE: /json/path: message";
// nothing in the file can crash the game.
class SceneContent {
public:
    using Check = std::function<void(const ContentCheck&)>;
    // Game-level rules (the controller exists, its cameras are set, ...), run on every load.
    static void AddCheck(Check check);

    // Reads, parses and test-builds the file. On failure returns null and fills `errors`.
    // With `checks` false only the file's own consistency is checked, not the rules added by AddCheck
    // (for engine tests whose scenes are not games).
    static std::shared_ptr<SceneContent> Load(const std::string& file, std::vector<std::string>& errors,
                                              bool checks = true);
    static std::shared_ptr<SceneContent> Parse(const std::string& displayName, const std::string& text,
                                               std::vector<std::string>& errors, bool checks = true);

    // Builds the scene's objects; call inside Scene::BeginBuild/EndBuild (Scene::Build does).
    bool Instantiate(Scene& scene, std::vector<std::string>* errors = nullptr) const;

    const nlohmann::json& Json() const { return json; }
    const std::string& FileName() const { return fileName; }
    int LevelCount() const;

    // The scene file the game loads unless told otherwise.
    static std::string DefaultPath();

private:
    std::string fileName;
    nlohmann::json json;
    bool checks = true;
    std::map<std::string, std::shared_ptr<Material>> materials;
};

// Debug dump of an object's hierarchy with every authored field, through the same field lists.
nlohmann::json DumpObject(const Object& object);

}  // namespace bf
