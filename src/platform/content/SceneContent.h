#pragma once
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/audio/SoundDefinition.h"
#include "platform/content/ContentCheck.h"
#include "platform/core/Result.h"

namespace bf {

class Scene;
class Material;

// The one scene file, parsed and checked. Every fault is reported as "FILE: /json/path: message";
// nothing in the file can crash the game.
class SceneContent {
public:
    using Check = std::function<void(const ContentCheck&)>;
    // Game-level rules (the controller exists, its cameras are set, ...), run on every load.
    static void AddCheck(Check check);
    static const std::vector<Check>& Checks();
    // Sets the rules added so far aside while it lives, and drops the ones added meanwhile: the rules
    // are registered once per process, so a test of their mechanism in a process whose other tests
    // registered the game's would otherwise run those too.
    class ChecksSetAside {
    public:
        ChecksSetAside();
        ~ChecksSetAside();
        ChecksSetAside(const ChecksSetAside&) = delete;
        ChecksSetAside& operator=(const ChecksSetAside&) = delete;

    private:
        std::vector<Check> kept;
    };

    // How much of the checking Load does.
    enum class Validation {
        TrialBuild,  // builds the scene once in a scene of its own: every fault is found by Load
        FirstBuild,  // only parses; the faults of the objects are found by the first Instantiate,
                     // whose caller must then drop that scene unwoken
    };
    // Reads, parses and test-builds the file; the errors name every fault found.
    // With `checks` false only the file's own consistency is checked, not the rules added by AddCheck
    // (for engine tests whose scenes are not games).
    //
    // A `stamp` (see ContentStamp) that vouches for the file's bytes stands for the whole check: the
    // content is then wholly checked at once, and its first build may leave parts out. Only for
    // `checks`, the check the build step runs.
    static Result<std::shared_ptr<SceneContent>> Load(const std::string& file, bool checks = true,
                                                      Validation validation = Validation::TrialBuild,
                                                      const std::string& stamp = "");
    static Result<std::shared_ptr<SceneContent>> Parse(const std::string& displayName, const std::string& text,
                                                       bool checks = true,
                                                       Validation validation = Validation::TrialBuild);

    // Builds the scene's objects; call inside Scene::BeginBuild/EndBuild (Scene::Build does). The
    // errors are the ones Load's trial build would have given.
    //
    // `leaveOut` names root entries ("/levels/3") not to build, once the whole file has been built
    // without a fault (the trial build or a first Instantiate): a build that leaves parts out cannot
    // check them, so until then everything is built. See SceneBuilder for which entries qualify.
    Result<void> Instantiate(Scene& scene, std::set<std::string> leaveOut = {}) const;
    // True once the whole file has been built without a fault, so that builds may leave parts out.
    bool IsWhollyChecked() const { return whollyChecked; }

    // The whole file.
    const nlohmann::json& Json() const;
    // The file as far as it has been read: a file the stamp vouches for is parsed without its levels,
    // each read when a build needs it and let go again once built (the built scene keeps nothing of
    // the parsed file), and meanwhile its entry stands here as an object with only its name. Enough
    // for what reads the roots' names, not for what reads a level.
    const nlohmann::json& Outline() const { return json; }
    const std::string& FileName() const { return fileName; }
    int LevelCount() const;
    // The "sounds" section: every effect and music loop, in the file's order of names.
    const std::vector<SoundDefinition>& Sounds() const { return sounds; }

private:
    Errors ReadMaterials();
    // Parses the entry of /levels/index if it is not read; false if it cannot be.
    bool ReadLevel(size_t index) const;
    // Puts back the name-only entry of every level read for a build.
    void LetGoOfLevels() const;

    std::string fileName;
    mutable nlohmann::json json;
    // A vouched file's level entries: each one's text, and whether it is parsed into `json` now.
    // Empty for a file parsed whole.
    std::vector<std::string> levelTexts;
    mutable std::vector<bool> levelRead;
    mutable bool levelsKept = false;  // once Json() has read them all, they stay
    bool checks = true;
    // How many of the rules (AddCheck) a build of this file has passed: the file does not change, so
    // a later build of it (the game builds its scene again for every level) need not run them again.
    mutable size_t rulesPassed = 0;
    mutable bool whollyChecked = false;
    std::map<std::string, std::shared_ptr<Material>> materials;
    std::vector<SoundDefinition> sounds;
};

}  // namespace bf
