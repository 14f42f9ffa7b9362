/*
 * Drives scene JSON through parsing and building, then looks at the objects that come out or the
 * errors reported. A probe behaviour lists its fields by name, the loader fills them from the
 * JSON, and the tests compare the members with the text. Parsed content is separate from the scene
 * it fills: one parsed file is built into several fresh scenes, with each build enclosed by
 * BeginBuild and EndBuild. Component types have to be registered first, since the JSON names them
 * by string. What a build may skip depends on whether the same content has already been built
 * whole.
 */
#include <gtest/gtest.h>

#include "platform/content/ComponentRegistry.h"
#include "platform/content/ContentCheck.h"
#include "platform/content/ObjectDump.h"
#include "platform/content/SceneContent.h"
#include "platform/content/SceneSetup.h"
#include "platform/core/Scene.h"
#include "platform/ui/Text.h"

namespace bf {
namespace {

// The values leave a gap on purpose of the binding: "Angry" is the second entry but has the value
// 3, so storing an entry's position instead of its value would give 1 and fail the comparison with
// Mood::Angry.
enum class Mood : int32_t { Calm = 0, Angry = 3 };

}  // namespace

template <>
struct EnumTraits<Mood> {
    static std::span<const EnumEntry> Entries()
    {
        // Static storage is what lets the returned span outlive the call; a plain local array
        // would leave it pointing at a dead stack frame.
        static constexpr EnumEntry entries[] = {{"Calm", 0}, {"Angry", 3}};
        return entries;
    }
};

namespace {

// A behaviour with one field of every kind the loader binds.
class FieldProbe final : public BehaviourOf<FieldProbe> {
public:
    // Has to match the "type" strings in the JSON below, which is how an entry there finds this
    // class.
    static constexpr const char* kTypeName = "FieldProbe";
    bool flag = false;
    int32_t count = 0;
    float speed = 0.0f;
    std::string label;
    glm::vec3 offset{0.0f};
    glm::vec4 tint{1.0f};
    Mood mood = Mood::Calm;
    uint32_t mask = 0;
    Ref<Object> other;
    Ref<Object> prefab;
    std::vector<Ref<Object>> list;
    Ref<Text> text;
    std::string token;

    // The strings are the JSON keys, and a key that is not listed here is reported as an unknown
    // field. Most members bind by their C++ type alone. Layer masks, templates and secrets go
    // through named calls because their types, uint32_t, Ref<Object> and std::string, do not tell
    // them from a plain number, an object reference or a label.
    void Fields(FieldVisitor& v) override
    {
        v("flag", flag);
        v("count", count);
        v("speed", speed);
        v("label", label);
        v("offset", offset);
        v("tint", tint);
        v("mood", mood);
        // Takes an array of layer names and sets one bit for each layer's number: "Island" is 8
        // and "Units" is 9 in kGood, so the mask becomes 256 + 512 = 768.
        v.LayerMask("mask", mask);
        v("other", other);
        // Looked up by template name, as in "Coin", whereas "other" above is looked up by object
        // path.
        v.Template("prefab", prefab);
        v("list", list);
        v("text", text);
        // Loads like an ordinary string, but its value has to stay out of DumpObject's output.
        v.Secret("token", token);
    }
};

class Loader : public ::testing::Test {
protected:
    // Runs before each test, so both registrations are repeated within one process and have to
    // bear that.
    void SetUp() override
    {
        RegisterPlatformComponents();
        ComponentRegistry::Register<FieldProbe>();
    }
};

// One valid file that touches each binding. Paths come in two forms, "/Canvas/Label" from the
// scene's roots and "Child" from the entry's own top-level object. The probe also refers to a
// template, a null list entry and layers by name, and the level's "Enemy" is an instance of "Coin"
// that changes the count from 1 to 3.
const char* kGood = R"({
  "layers": {"Island": 8, "Units": 9},
  "materials": {"red": {"color": [1, 0, 0]}},
  "templates": [{"name": "Coin", "components": [{"type": "FieldProbe", "count": 1}]}],
  "objects": [
    {"name": "Canvas", "objects": [{"name": "Label", "components": [{"type": "Text", "text": "hi"}]}]},
    {"name": "Probe", "layer": "Units", "position": [1, 2, 3], "components": [{"type": "FieldProbe",
      "flag": true, "count": -7, "speed": 2.5, "label": "x", "offset": [1, 2], "tint": "#ff000080",
      "mood": "Angry", "mask": ["Island", "Units"], "other": "/Canvas/Label", "prefab": "Coin",
      "list": ["/Canvas", null, "Child"], "text": "/Canvas/Label", "token": "s3cr3tt0k3n9"}],
      "objects": [{"name": "Child"}]}
  ],
  "levels": [{"name": "Level 1", "active": false, "objects": [{"name": "Enemy", "prefab": "Coin",
      "components": [{"type": "FieldProbe", "count": 3}]}]}]
})";

// The rules a file must keep are checked by the first build of it; the game builds the same file
// again for every level, and those builds need not check it again, but a rule added since must run.
TEST_F(Loader, RulesRunOnTheFirstBuildAndOnceMoreForARuleAddedSince)
{
    // Static locals can be used inside the lambdas below without a capture.
    static int firstRuleRuns = 0;
    static int laterRuleRuns = 0;
    // Lives from before the first rule is added until after the last build, so its scope covers
    // each count taken below.
    const SceneContent::ChecksSetAside gameRules;
    SceneContent::AddCheck([](const ContentCheck&) { ++firstRuleRuns; });
    // With FirstBuild, the checking is left to the first Instantiate instead of a trial build
    // during parsing.
    const auto content = SceneContent::Parse("scene.json", kGood, true, SceneContent::Validation::FirstBuild);
    ASSERT_TRUE(content) << content.ErrorText();
    // Each call builds the same parsed content into a new scene, so whatever remembers that a rule
    // has run cannot be the scene.
    const auto build = [&] {
        Scene scene;
        scene.BeginBuild();
        EXPECT_TRUE((*content)->Instantiate(scene));
        scene.EndBuild();
    };
    build();
    EXPECT_EQ(firstRuleRuns, 1);
    build();
    EXPECT_EQ(firstRuleRuns, 1) << "the same file, checked already";
    // Added after two builds, so the content already counts as checked. The third build has to
    // notice the new rule and run it, and the fourth has to leave it alone again.
    SceneContent::AddCheck([](const ContentCheck&) { ++laterRuleRuns; });
    build();
    EXPECT_EQ(laterRuleRuns, 1);
    build();
    EXPECT_EQ(laterRuleRuns, 1);
}

// Three levels, each referred to from outside, one level sharing its name with a template and one
// with a fault that only the level holds.
const char* kLevels = R"({
  "templates": [{"name": "Twin"}],
  "objects": [{"name": "Probe", "components": [{"type": "FieldProbe", "other": "/B/Inner",
      "list": ["/A", "/B", "/Twin", null], "text": "/B/Inner"}]}],
  "levels": [
    {"name": "A", "active": false},
    {"name": "B", "active": false, "objects": [{"name": "Inner", "components": [{"type": "Text", "text": "b"}]}]},
    {"name": "Twin", "active": false}
  ]
})";

Object* Probe(Scene& scene) { return scene.FindByPath("/Probe"); }

// The roots the build made besides the probe, templates aside.
std::vector<std::string> BuiltLevels(Scene& scene)
{
    std::vector<std::string> names;
    for (const Object* root : scene.Roots()) {
        // Templates are skipped because one of them is named "Twin" too; without this test the
        // list would hold "/Twin" even where the level of that name was missing.
        if (!root->IsTemplate() && root->name != "Probe") {
            names.push_back("/" + root->name);
        }
    }
    return names;
}

// A build may leave whole roots out once the file has been built whole: a reference into one reads
// as no object, as a destroyed one does, and a list keeps its slot for it.
TEST_F(Loader, LeftOutRootsAreNotBuiltAndReferencesToThemReadAsNone)
{
    const auto content = SceneContent::Parse("scene.json", kLevels, false, SceneContent::Validation::FirstBuild);
    ASSERT_TRUE(content) << content.ErrorText();
    // The two path kinds differ: leaveOut holds positions in the JSON, such as "/levels/1", while
    // built holds scene paths, such as "/B".
    struct Case {
        const char* name;
        std::set<std::string> leaveOut;
        std::vector<std::string> built;  // of A, B, Twin
    };
    // Indices count from 0, so "/levels/1" is B. In the fourth case "/levels/2" is Twin and
    // "/levels/0" is A: A goes, Twin stays because of the template, and "/B" and "/Twin" remain.
    const Case cases[] = {
        {"nothing left out", {}, {"/A", "/B", "/Twin"}},
        {"one level", {"/levels/1"}, {"/A", "/Twin"}},
        {"two levels", {"/levels/0", "/levels/1"}, {"/Twin"}},
        // A template has its name: "/Twin" in the file might mean either, so the level is built.
        {"a name a template shares", {"/levels/2", "/levels/0"}, {"/B", "/Twin"}},
        {"paths that name no root entry", {"/levels/7", "/templates/0", "/levels/1/objects/0", "/objects"},
         {"/A", "/B", "/Twin"}},
    };
    // The order matters: the content was parsed with FirstBuild, so its first build is whole
    // whatever it is asked to leave out. The case that leaves nothing out takes that turn, and the
    // later ones can then skip roots.
    for (const Case& c : cases) {
        Scene scene;
        scene.BeginBuild();
        const Result<void> built = (*content)->Instantiate(scene, c.leaveOut);
        scene.EndBuild();
        ASSERT_TRUE(built) << c.name << ": " << built.ErrorText();
        EXPECT_EQ(BuiltLevels(scene), c.built) << c.name;
        auto* f = Probe(scene)->GetComponent<FieldProbe>();
        // The references are compared with what the scene really holds, so the same checks serve
        // each case. "/B/Inner" can be found just where B was built.
        const bool hasB = scene.FindByPath("/B") != nullptr;
        EXPECT_EQ(f->other.Get() != nullptr, hasB) << c.name;
        EXPECT_EQ(f->text.Get() != nullptr, hasB) << c.name;
        // Slots are kept for both a null and a left-out root: with B left out the list reads A,
        // none, Twin, none.
        ASSERT_EQ(f->list.size(), 4u) << c.name;
        EXPECT_EQ(f->list[0].Get() != nullptr, scene.FindByPath("/A") != nullptr) << c.name;
        EXPECT_EQ(f->list[1].Get() != nullptr, hasB) << c.name;
        // Bound in each case, since the level named Twin is never left out; slot 3 is the null
        // written in the file.
        EXPECT_NE(f->list[2].Get(), nullptr) << c.name;
        EXPECT_EQ(f->list[3].Get(), nullptr) << c.name;
    }
}

// Until the file has been built whole, a build leaves nothing out: that build is what finds the
// faults, the left-out parts' included.
TEST_F(Loader, NothingIsLeftOutBeforeTheFileHasBeenBuiltWhole)
{
    std::string faulty = kLevels;
    // The 11 characters replaced are the whole of "text": "b", which occurs once, inside level B.
    // The probe's own "text" has a path as its value and does not match, so the fault sits in the
    // level that the build below asks to skip.
    faulty.replace(faulty.find(R"("text": "b")"), 11, R"("text": 3)");
    const auto content = SceneContent::Parse("scene.json", faulty, false, SceneContent::Validation::FirstBuild);
    ASSERT_TRUE(content) << content.ErrorText();
    // The second attempt shows that a failed build does not count as a check. If it did, the
    // second build would skip level 1, miss the fault and succeed.
    for (int attempt = 0; attempt < 2; ++attempt) {
        Scene scene;
        scene.BeginBuild();
        const Result<void> built = (*content)->Instantiate(scene, {"/levels/1"});
        scene.EndBuild();
        ASSERT_FALSE(built) << "attempt " << attempt;
        EXPECT_NE(built.ErrorText().find("/levels/1/objects/0/components/0/text"), std::string::npos)
            << built.ErrorText();
        EXPECT_FALSE((*content)->IsWhollyChecked());
    }

    const auto good = SceneContent::Parse("scene.json", kLevels, false, SceneContent::Validation::FirstBuild);
    ASSERT_TRUE(good) << good.ErrorText();
    Scene first;
    first.BeginBuild();
    // Asked to skip B, yet B is built, because this is the content's first build.
    ASSERT_TRUE((*good)->Instantiate(first, {"/levels/1"}));
    first.EndBuild();
    EXPECT_NE(first.FindByPath("/B"), nullptr) << "the first build is whole";
    EXPECT_TRUE((*good)->IsWhollyChecked());
    // A file checked by its trial build may leave parts out at once.
    const auto trial = SceneContent::Parse("scene.json", kLevels, false);
    ASSERT_TRUE(trial) << trial.ErrorText();
    Scene scene;
    scene.BeginBuild();
    // Parsing without FirstBuild has already made a trial build, so here the very first
    // Instantiate can skip B.
    ASSERT_TRUE((*trial)->Instantiate(scene, {"/levels/1"}));
    scene.EndBuild();
    EXPECT_EQ(scene.FindByPath("/B"), nullptr);
}

TEST_F(Loader, BindsEveryFieldKind)
{
    const auto content = SceneContent::Parse("scene.json", kGood, false);
    ASSERT_TRUE(content) << content.ErrorText();
    Scene scene;
    scene.BeginBuild();
    ASSERT_TRUE((*content)->Instantiate(scene));
    scene.EndBuild();
    Object* probe = scene.FindByPath("/Probe");
    ASSERT_NE(probe, nullptr);
    auto* f = probe->GetComponent<FieldProbe>();
    EXPECT_TRUE(f->flag);
    EXPECT_EQ(f->count, -7);
    EXPECT_FLOAT_EQ(f->speed, 2.5f);
    // The file gives two numbers, [1, 2], and the missing z becomes 0.
    EXPECT_EQ(f->offset, glm::vec3(1, 2, 0));
    // The last two hex digits of "#ff000080" are the alpha: 0x80 is 128, so 128/255, about 0.502.
    EXPECT_NEAR(f->tint.w, 128.0f / 255.0f, 1e-6f);
    EXPECT_EQ(f->mood, Mood::Angry);
    EXPECT_EQ(f->mask, (1u << 8) | (1u << 9));
    EXPECT_EQ(probe->layer, 9);
    EXPECT_EQ(f->other.Get(), scene.FindByPath("/Canvas/Label"));
    ASSERT_TRUE(f->prefab);
    // The reference leads to the template itself and not to an instance made from it.
    EXPECT_TRUE(f->prefab->IsTemplate());
    ASSERT_EQ(f->list.size(), 3u);
    EXPECT_EQ(f->list[0].Get(), scene.FindByPath("/Canvas"));
    EXPECT_FALSE(f->list[1]);
    EXPECT_EQ(f->list[2].Get(), scene.FindByPath("/Probe/Child")) << "relative to the entry's top-level object";
    EXPECT_EQ(f->text->text, "hi");
    EXPECT_EQ(f->token, "s3cr3tt0k3n9");
    // "token" was loaded with its real value just above, so its absence from the dump is due to
    // the dump and not to a failed load.
    const std::string dump = DumpObject(*probe).dump();
    EXPECT_NE(dump.find("\"count\":-7"), std::string::npos) << "the dump lists the authored fields";
    EXPECT_EQ(dump.find("s3cr3tt0k3n9"), std::string::npos) << "a secret never appears in a dump";
    // A level becomes a root object under its own name. "Level 1" is inactive, and the path lookup
    // still reaches the objects inside it.
    Object* enemy = scene.FindByPath("/Level 1/Enemy");
    ASSERT_NE(enemy, nullptr);
    EXPECT_EQ(enemy->GetComponent<FieldProbe>()->count, 3) << "an instance overrides its template's field";
    // The override of 3 went to the instance alone; the template keeps its own count of 1.
    EXPECT_EQ(f->prefab->GetComponent<FieldProbe>()->count, 1);
}

// One faulty file and the text its error has to hold. The name becomes part of the test's name, so
// it must be unique and made of letters and digits.
struct BadCase {
    const char* name;
    const char* json;
    const char* expected;  // the error line must contain this
};

// Takes the registrations from Loader. As that is already a ::testing::Test, the parameter comes
// in through WithParamInterface; TestWithParam would bring in a second Test base.
class LoaderErrors : public Loader, public ::testing::WithParamInterface<BadCase> {};

TEST_P(LoaderErrors, NamesTheJsonPathOfTheFault)
{
    // Parsed with the default validation, whose trial build brings out faults such as dangling
    // references here, without a call to Instantiate.
    const auto content = SceneContent::Parse("content/scene.json", GetParam().json, false);
    ASSERT_FALSE(content);
    const Errors& errors = content.GetErrors();
    // One matching line is enough, so a fault may cause further errors, but each of them still has
    // to name the file.
    bool found = false;
    for (const Error& e : errors) {
        found = found || e.ToString().find(GetParam().expected) != std::string::npos;
        EXPECT_EQ(e.file, "content/scene.json") << "every error names the file";
    }
    EXPECT_TRUE(found) << "got: " << content.ErrorText();
}

// Expected texts start with the path to the faulty value, indices from 0, so a message that names
// the wrong place fails too. Some values sit just past a limit: 4294967296 is 2^32, which would
// turn into 0 if cut to 32 bits, and "#-1-1-1" has the right length of six characters after the
// hash, so it takes the digit check to refuse it.
INSTANTIATE_TEST_SUITE_P(
    Table, LoaderErrors,
    ::testing::Values(
        BadCase{"BadJson", R"({"objects": [)", "not valid JSON"},
        BadCase{"NotAnObject", R"([1, 2])", ": /: expected an object"},
        BadCase{"UnknownComponent", R"({"levels": [{"name": "L", "objects": [{"name": "E", "components": [{"type": "Enemyy"}]}]}]})",
                "/levels/0/objects/0/components/0/type: unknown component \"Enemyy\""},
        BadCase{"WrongType", R"({"levels": [{"name": "L", "objects": [{"name": "E", "components": [{"type": "FieldProbe", "count": "three"}]}]}]})",
                "/levels/0/objects/0/components/0/count: expected an integer"},
        BadCase{"FloatForInt", R"({"objects": [{"name": "E", "components": [{"type": "FieldProbe", "count": 1.5}]}]})",
                "/objects/0/components/0/count: expected an integer"},
        BadCase{"IntOutOfRange", R"({"objects": [{"name": "E", "components": [{"type": "FieldProbe", "count": 4294967296}]}]})",
                "/objects/0/components/0/count: expected an integer"},
        BadCase{"UnknownField", R"({"objects": [{"name": "E", "components": [{"type": "FieldProbe", "healthCont": 2}]}]})",
                "/objects/0/components/0/healthCont: unknown field of FieldProbe"},
        BadCase{"DanglingReference", R"({"objects": [{"name": "E", "components": [{"type": "FieldProbe", "other": "/Nowhere"}]}]})",
                "/objects/0/components/0/other: no object at path \"/Nowhere\""},
        BadCase{"MissingTemplate", R"({"objects": [{"name": "E", "components": [{"type": "FieldProbe", "prefab": "Ghost"}]}]})",
                "/objects/0/components/0/prefab: no template named \"Ghost\""},
        BadCase{"WrongComponentAtPath", R"({"objects": [{"name": "A"}, {"name": "E", "components": [{"type": "FieldProbe", "text": "/A"}]}]})",
                "has no Text component"},
        BadCase{"BadEnum", R"({"objects": [{"name": "E", "components": [{"type": "FieldProbe", "mood": "Sad"}]}]})",
                "/objects/0/components/0/mood: expected one of Calm, Angry"},
        BadCase{"UnknownLayer", R"({"objects": [{"name": "E", "layer": "Sky"}]})", "/objects/0/layer: expected a layer name"},
        BadCase{"NaNPosition", R"({"objects": [{"name": "E", "position": [1, "x", 3]}]})", "/objects/0/position"},
        BadCase{"MissingName", R"({"objects": [{"tag": "Enemy"}]})", "/objects/0/name: expected a non-empty name"},
        BadCase{"UnknownShape", R"({"objects": [{"name": "E", "components": [{"type": "MeshFilter", "shape": "cylindr"}]}]})",
                "/objects/0/components/0: shape \"cylindr\""},
        BadCase{"UnknownMaterial", R"({"objects": [{"name": "E", "components": [{"type": "Renderer", "material": "blue"}]}]})",
                "/objects/0/components/0/material: no material named \"blue\""},
        BadCase{"TemplateAbsolutePath", R"({"templates": [{"name": "T", "components": [{"type": "FieldProbe", "other": "/X"}]}], "objects": [{"name": "X"}]})",
                "/templates/0/components/0/other: a template may only refer"},
        BadCase{"UnknownSection", R"({"objcts": []})", "/objcts: unknown section"},
        // Hex digits only: a sign or a space is not one, even where the number parser would take it.
        BadCase{"SignedHexColour", R"({"materials": {"m": {"color": "#-1-1-1"}}})", "/materials/m/color: expected a colour"},
        BadCase{"ShortHexColour", R"({"objects": [{"name": "E", "components": [{"type": "FieldProbe", "tint": "#fff"}]}]})",
                "/objects/0/components/0/tint: expected a colour"},
        // With the class named by "component", "type" is an ordinary field name.
        BadCase{"TypeAsFieldName", R"({"objects": [{"name": "E", "components": [{"component": "FieldProbe", "type": 1}]}]})",
                "/objects/0/components/0/type: unknown field of FieldProbe"},
        BadCase{"UnknownComponentByComponentKey", R"({"objects": [{"name": "E", "components": [{"component": "Nope"}]}]})",
                "/objects/0/components/0/component: unknown component \"Nope\""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bf
