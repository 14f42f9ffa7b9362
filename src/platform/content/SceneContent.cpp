/*
 * Reads the scene file into JSON, materials and sounds, and builds scenes from it as often as
 * asked. Load hands the text to Parse, which ends in a trial build unless the checking is left to
 * the first Instantiate. When a stamp vouches for the file, Parse gets an outline without the
 * level bodies, and each level's text is kept until a build asks for it through ReadLevel.
 * Instantiate is const yet updates mutable members: the levels parsed now, and the record of what
 * has been checked, which decides whether a build may leave parts out.
 */
#include "platform/content/SceneContent.h"

#include <optional>

#include "platform/content/ContentLimits.h"
#include "platform/content/ContentStamp.h"
#include "platform/content/FieldReader.h"
#include "platform/content/JsonPath.h"
#include "platform/content/JsonReader.h"
#include "platform/content/LevelSlices.h"
#include "platform/content/SceneBuilder.h"
#include "platform/content/SoundReader.h"
#include "platform/core/RegularFile.h"
#include "platform/core/Scene.h"
#include "platform/render/Material.h"

namespace bf {
namespace {

using nlohmann::json;

// One fault tends to bring others (a missing object, then every reference to it): the first hundred
// say what to mend, and a count stands for the rest.
constexpr size_t kMaxFaultsShown = 100;

// 250 faults come back as the first 100 and one entry counting the other 150; exactly 100 come
// back unchanged.
Errors Capped(Errors errors, const std::string& file)
{
    if (errors.size() > kMaxFaultsShown) {
        const size_t more = errors.size() - kMaxFaultsShown;
        errors.resize(kMaxFaultsShown);
        errors.push_back({file, "", std::to_string(more) + " more faults not shown"});
    }
    return errors;
}

std::vector<SceneContent::Check>& CheckList()
{
    // Made on the first call, so AddCheck works even from the initialiser of a static in another
    // file, whichever runs first.
    static std::vector<SceneContent::Check> checks;
    return checks;
}

}  // namespace

void SceneContent::AddCheck(Check check) { CheckList().push_back(std::move(check)); }

const std::vector<SceneContent::Check>& SceneContent::Checks() { return CheckList(); }

SceneContent::ChecksSetAside::ChecksSetAside() { kept.swap(CheckList()); }

SceneContent::ChecksSetAside::~ChecksSetAside() { kept.swap(CheckList()); }

Result<std::shared_ptr<SceneContent>> SceneContent::Load(const std::string& file, bool checks, Validation validation,
                                                         const std::string& stamp)
{
    Result<std::string> text = RegularFile::ReadAll(file, ContentLimits::kMaxFileBytes);
    if (!text) {
        return std::move(text).GetErrors();
    }
    const bool vouched = checks && ContentStamp::Vouches(stamp, *text, ContentStamp::ProgramBuildId());
    if (!vouched) {
        return Parse(file, *text, checks, validation);
    }
    // The stamp stands for the trial build as well as for a first build's check. A file without a
    // fault needs no level read before a build asks for it: the levels are most of the file.
    Result<std::shared_ptr<SceneContent>> content = Error{file, "", "not parsed"};
    const std::optional<LevelSlices> slices = LevelSlices::Find(*text);
    if (slices) {
        content = Parse(file, slices->Outline(*text), checks, Validation::FirstBuild);
    }
    // content holds a value here only if slices was found, so slices may be dereferenced. The
    // texts are stored in the order of the entries, which gives the index ReadLevel takes.
    if (content) {
        for (const LevelSlices::Entry& e : slices->entries) {
            (*content)->levelTexts.push_back(text->substr(e.begin, e.end - e.begin));
            (*content)->levelRead.push_back(false);
        }
    } else {
        // Also reached when the outline did not parse: that error is dropped and the full text
        // gives the one reported. levelTexts stays empty, so ReadLevel has nothing to do for this
        // content.
        content = Parse(file, *text, checks, Validation::FirstBuild);
    }
    if (content) {
        (*content)->rulesPassed = Checks().size();
        (*content)->whollyChecked = true;
    }
    return content;
}

// Gathers faults rather than stopping at the first. A material with a bad field is still stored,
// but Parse gives up the content if any fault comes back.
Errors SceneContent::ReadMaterials()
{
    Errors errors;
    auto m = json.find("materials");
    if (m == json.end()) {
        return errors;
    }
    if (!m->is_object()) {
        errors.push_back({fileName, "/materials", "expected an object of material names"});
        return errors;
    }
    for (auto it = m->begin(); it != m->end(); ++it) {
        const std::string path = JoinPath("/materials", it.key());
        auto material = std::make_shared<Material>();
        material->name = it.key();
        if (!it->is_object()) {
            errors.push_back({fileName, path, "expected an object with a colour"});
            continue;
        }
        for (auto f = it->begin(); f != it->end(); ++f) {
            if (f.key() == "color") {
                if (!FieldReader::ReadColor(*f, material->color)) {
                    errors.push_back({fileName, path + "/color", FieldReader::kExpectedColor});
                }
            } else if (f.key() == "glow") {
                if (f->is_number() && f->get<double>() >= 0.0 && f->get<double>() < 100.0) {
                    material->glow = float(f->get<double>());
                } else {
                    errors.push_back({fileName, path + "/glow", "expected a number from 0"});
                }
            } else {
                errors.push_back({fileName, JoinPath(path, f.key()), "unknown field of a material"});
            }
        }
        materials[it.key()] = material;
    }
    return errors;
}

Result<std::shared_ptr<SceneContent>> SceneContent::Parse(const std::string& displayName, const std::string& text,
                                                          bool checks, Validation validation)
{
    auto content = std::make_shared<SceneContent>();
    content->fileName = displayName;
    content->checks = checks;
    // Load's read has this limit too, but Parse can also be called with text from elsewhere. The
    // shift turns bytes into MiB: 3145728 >> 20 is 3.
    if (text.size() > ContentLimits::kMaxFileBytes) {
        return Error{displayName, "", "too large: a scene file of at most " +
                                          std::to_string(ContentLimits::kMaxFileBytes >> 20) + " MiB is read"};
    }
    Result<nlohmann::json> parsed = JsonReader::Parse(text, {ContentLimits::kMaxJsonDepth, ContentLimits::kMaxStringBytes});
    if (!parsed) {
        Error e = std::move(parsed).GetErrors().front();
        e.file = displayName;
        return e;
    }
    content->json = std::move(*parsed);
    if (!content->json.is_object()) {
        return Error{displayName, "/", "expected an object with templates, objects and levels"};
    }
    Errors sectionErrors = content->ReadMaterials();
    if (auto sounds = content->json.find("sounds"); sounds != content->json.end()) {
        for (Error& e : ReadSounds(*sounds, displayName, content->sounds)) {
            sectionErrors.push_back(std::move(e));
        }
    }
    if (!sectionErrors.empty()) {
        return Capped(std::move(sectionErrors), displayName);
    }
    // whollyChecked is still false and rulesPassed 0, which makes the first Instantiate build
    // everything and, if checks is set, run the rules.
    if (validation == Validation::FirstBuild) {
        return content;
    }
    // A trial build in a scene of its own finds every fault that a real build would meet.
    Errors errors;
    Scene trial;
    trial.BeginBuild();
    SceneBuilder builder(trial, content->json, content->fileName, content->materials, errors, checks);
    builder.Run();
    // The trial scene is dropped unwoken: no hook of any behaviour runs for a check.
    if (!errors.empty()) {
        return Capped(std::move(errors), displayName);
    }
    content->rulesPassed = checks ? Checks().size() : 0;
    content->whollyChecked = true;
    return content;
}

const nlohmann::json& SceneContent::Json() const
{
    for (size_t i = 0; i < levelTexts.size(); ++i) {
        (void)ReadLevel(i);
    }
    // From here on LetGoOfLevels does nothing, so a later build cannot empty the levels behind the
    // reference returned.
    levelsKept = true;
    return json;
}

bool SceneContent::ReadLevel(size_t index) const
{
    // A file parsed whole has no levelTexts, so every index counts as read.
    if (index >= levelTexts.size() || levelRead[index]) {
        return true;
    }
    // Two levels deep in the file: the root object and the "levels" array.
    Result<nlohmann::json> parsed =
        JsonReader::Parse(levelTexts[index], {ContentLimits::kMaxJsonDepth - 2, ContentLimits::kMaxStringBytes});
    if (!parsed) {
        return false;
    }
    // Replaces the outline's entry at the same index, so a path such as /levels/3 still names the
    // same level. A failed parse returns before this, leaving entry and flag as they were.
    json["levels"][index] = std::move(*parsed);
    levelRead[index] = true;
    return true;
}

void SceneContent::LetGoOfLevels() const
{
    if (levelsKept) {
        return;
    }
    nlohmann::json& levels = json["levels"];
    // For a file parsed whole levelRead is empty, and its levels stay.
    for (size_t i = 0; i < levelRead.size(); ++i) {
        if (!levelRead[i]) {
            continue;
        }
        // The same entry the outline had: its name, if it has one.
        nlohmann::json outline = nlohmann::json::object();
        // The name is moved out before the assignment below destroys the entry that holds it.
        if (const auto name = levels[i].find("name"); name != levels[i].end()) {
            outline["name"] = std::move(*name);
        }
        levels[i] = std::move(outline);
        levelRead[i] = false;
    }
}

Result<void> SceneContent::Instantiate(Scene& scene, std::set<std::string> leaveOut) const
{
    Errors errors;
    // Compares counts: once 3 rules have passed, adding a fourth makes the next build run all
    // four, and leaveOut is cleared for it because rules are run on the whole scene.
    const bool rules = checks && rulesPassed != Checks().size();
    if (!whollyChecked || rules) {
        leaveOut.clear();
    }
    // Taken before leaveOut is moved into the builder.
    const bool whole = leaveOut.empty();
    SceneBuilder builder(scene, json, fileName, materials, errors, rules, std::move(leaveOut));
    builder.readLevel = [this](size_t index) { return ReadLevel(index); };
    builder.Run();
    // Done before the errors are looked at, so that a failed build lets its levels go too.
    LetGoOfLevels();
    if (!errors.empty()) {
        return Capped(std::move(errors), fileName);
    }
    // Reached only without errors: after a failed build both records stand as before, and the next
    // build checks as much again.
    if (rules) {
        rulesPassed = Checks().size();
    }
    whollyChecked = whollyChecked || whole;
    return {};
}

int SceneContent::LevelCount() const
{
    auto it = json.find("levels");
    return it != json.end() && it->is_array() ? int(it->size()) : 0;
}

}  // namespace bf
