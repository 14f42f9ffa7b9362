#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "platform/audio/SoundDefinition.h"
#include "platform/core/Scene.h"

namespace bf {

class SceneContent;

// The suites' one way to reach fixture scenes: read them, edit them by name, load them for their
// faults, build them into an engine scene, and give them a folder of their own.
namespace fixture {

// A file under tests/fixtures, or the game's own content/scene.json.
nlohmann::json Read(const std::string& name);
nlohmann::json ReadRealScene();

// The entry of a list, template or component by name; a missing one throws, failing the test.
nlohmann::json& Named(nlohmann::json& list, const std::string& name);
nlohmann::json& Template(nlohmann::json& doc, const std::string& name);
// The component entry of a type, named by "type" or (for classes with a field called "type") by
// "component".
nlohmann::json& ComponentOf(nlohmann::json& entry, const std::string& type);

// Every fault the loader finds, one "FILE: /json/path: message" each, with the engine's and the
// game's types and rules registered.
std::vector<std::string> Faults(const nlohmann::json& doc, const std::string& fileName = "scene.json");

// A folder of its own under the system's temporary folder, removed with this object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string Path() const { return path.string(); }
    std::string operator/(const std::string& name) const { return (path / name).string(); }
    // Writes stored settings as an earlier run of the app would have left them.
    void Store(const std::vector<std::pair<std::string, int32_t>>& values) const;

private:
    std::filesystem::path path;
};

}  // namespace fixture

// An engine scene built from inline content, as the game builds its own but with the engine's types
// only and without the game's rules: for engine tests. A fault in the content fails the test.
class ContentScene {
public:
    explicit ContentScene(const std::string& json, glm::vec2 screenSize = {540.0f, 960.0f});
    ~ContentScene();

    Scene scene;
    Object* Find(const std::string& path) const { return scene.FindByPath(path); }
    bool Built() const { return built; }
    const std::vector<SoundDefinition>& Sounds() const;

private:
    std::shared_ptr<SceneContent> content;
    bool built = false;
};

}  // namespace bf
