/*
 * Reads scene JSON from disk, lets a test change it in place through references into the document,
 * and turns the result into text for the loader. Component types have to be registered before
 * parsing: Faults registers the platform's and the game's, ContentScene the platform's alone.
 * ContentScene then goes on to build a scene, while Faults stops at the list of errors. TempDir
 * stands apart and gives a test its own folder.
 */
#include "support/Fixtures.h"

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "flow/GameComponents.h"
#include "platform/content/SceneContent.h"
#include "platform/content/SceneSetup.h"
#include "platform/storage/Settings.h"

namespace bf {
namespace fixture {
namespace {

nlohmann::json ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("no fixture " + path);
    }
    std::stringstream text;
    text << in.rdbuf();
    return nlohmann::json::parse(text.str());
}

}  // namespace

nlohmann::json Read(const std::string& name) { return ReadFile(std::string(BF_TEST_FIXTURES) + "/" + name); }

nlohmann::json ReadRealScene() { return ReadFile(std::string(BF_CONTENT_DIR) + "/scene.json"); }

// The reference points into `list`, so edits through it change the caller's document. With
// duplicate names the first entry wins.
nlohmann::json& Named(nlohmann::json& list, const std::string& name)
{
    for (auto& entry : list) {
        if (entry.value("name", "") == name) {
            return entry;
        }
    }
    throw std::runtime_error("no entry named " + name);
}

nlohmann::json& Template(nlohmann::json& doc, const std::string& name) { return Named(doc["templates"], name); }

nlohmann::json& ComponentOf(nlohmann::json& entry, const std::string& type)
{
    for (auto& c : entry["components"]) {
        // "component" is asked first and "type" is only the fallback: an entry with component "A"
        // and type "B" is found as "A", not as "B".
        if (c.value("component", c.value("type", "")) == type) {
            return c;
        }
    }
    throw std::runtime_error("no component " + type + " on " + entry.value("name", "(unnamed)"));
}

std::vector<std::string> Faults(const nlohmann::json& doc, const std::string& fileName)
{
    RegisterPlatformComponents();
    RegisterGameComponents();
    std::vector<std::string> lines;
    for (const Error& e : SceneContent::Parse(fileName, doc.dump()).GetErrors()) {
        lines.push_back(e.ToString());
    }
    return lines;
}

TempDir::TempDir()
{
    // Seeded once per process and shared by all instances, so successive folders draw successive
    // numbers for their names.
    static std::mt19937_64 rng(std::random_device{}());
    path = std::filesystem::temp_directory_path() / ("bf-test-" + std::to_string(rng()));
    std::filesystem::create_directories(path);
}

TempDir::~TempDir()
{
    std::error_code ec;
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path, ec);
}

void TempDir::Store(const std::vector<std::pair<std::string, int32_t>>& values) const
{
    Settings& settings = Settings::Instance();
    const Result<void> opened = settings.Open(Path());
    ASSERT_TRUE(opened) << opened.ErrorText();
    for (const auto& [key, value] : values) {
        settings.SetInt(key, value);
    }
    // Detaches the shared Settings from this folder, so later writes do not land in it before a
    // test opens it again.
    settings.OpenInMemory();
}

}  // namespace fixture

ContentScene::ContentScene(const std::string& json, glm::vec2 screenSize)
{
    RegisterPlatformComponents();
    auto parsed = SceneContent::Parse("test.json", json, false);
    if (!parsed) {
        // On a parse failure `content` stays null and `built` false; Sounds and Built still answer
        // in that state.
        ADD_FAILURE() << parsed.ErrorText();
        return;
    }
    content = std::move(parsed).Value();
    scene.screenSize = screenSize;
    InstallSceneSystems(scene);
    // The builder captures its own shared pointer instead of `this`, so the content lives as long
    // as the builder does.
    std::shared_ptr<SceneContent> shown = content;
    scene.SetBuilder([shown](Scene& s, int) { return shown->Instantiate(s).Ok(); });
    built = scene.Build(0);
    EXPECT_TRUE(built) << "the content parsed but did not build";
}

ContentScene::~ContentScene() = default;

const std::vector<SoundDefinition>& ContentScene::Sounds() const
{
    static const std::vector<SoundDefinition> none;
    return content ? content->Sounds() : none;
}

}  // namespace bf
