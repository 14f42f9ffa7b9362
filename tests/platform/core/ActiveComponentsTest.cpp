/*
 * Checks that the scene's per-type lists of active components match what a walk over its objects
 * would find, in the same order, while objects are activated, destroyed, cloned or replaced. A
 * change is handed to a behaviour on the Director object, which carries it out in its Update, so
 * that the lists are altered in the middle of a frame. The main camera is looked up alongside,
 * since the choice among several cameras follows the same creation order. Names stand in for the
 * components in the comparisons.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/content/ComponentRegistry.h"
#include "platform/content/SceneSetup.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "support/Fixtures.h"

namespace bf {
namespace {

// Runs whatever the test hands it in its Update, so that a change lands in the middle of a frame.
class FrameAction final : public BehaviourOf<FrameAction> {
public:
    static constexpr const char* kTypeName = "FrameAction";
    std::function<void()> action;
    void Update() override
    {
        if (action) {
            // Moved out and cleared before the call, so the action runs once and may set a new one
            // for a later frame without losing it on return. The explicit null is needed because a
            // moved-from std::function may still hold something.
            auto once = std::move(action);
            action = nullptr;
            once();
        }
    }
};

// What a walk over every object would find: the lists must always agree with it.
std::vector<std::string> ScannedRenderers(const Scene& scene)
{
    std::vector<std::string> names;
    for (const auto& o : scene.Objects()) {
        // Asks for the whole chain of parents to be active, so C drops out when Group is switched
        // off.
        if (o->ActiveInHierarchy() && o->GetComponent<Renderer>()) {
            names.push_back(o->name);
        }
    }
    return names;
}

std::vector<std::string> ListedRenderers(const Scene& scene)
{
    std::vector<std::string> names;
    for (const Renderer* r : scene.ActiveComponents<Renderer>()) {
        names.push_back(r->GetObject().name);
    }
    return names;
}

std::string MainCameraName(const Scene& scene)
{
    const Camera* camera = Camera::Main(scene);
    // No usable camera is an expected outcome, and "none" lets the table state it like any other
    // name.
    return camera ? camera->GetObject().name : "none";
}

// The order of the entries is the order of creation, on which the expected lists rest. A starts
// inactive ahead of B, so activating it has to put it first; C lies inside a group, so it can be
// switched off through its parent; D has a renderer but no camera.
constexpr const char* kScene = R"({"objects": [
    {"name": "Director", "components": [{"type": "FrameAction"}]},
    {"name": "A", "active": false, "components": [{"type": "Renderer"}, {"type": "Camera"}]},
    {"name": "B", "components": [{"type": "Renderer"}, {"type": "Camera"}]},
    {"name": "Group", "objects": [
      {"name": "C", "components": [{"type": "Renderer"}, {"type": "Camera"}]}
    ]},
    {"name": "D", "components": [{"type": "Renderer"}]}
  ]})";

// The members are public because the table's lambdas reach them through an ActiveComponents
// reference, which protected access would not allow from the derived test classes.
class ActiveComponents : public ::testing::Test {
public:
    void SetUp() override
    {
        RegisterPlatformComponents();
        ComponentRegistry::Register<FrameAction>();
        // Replaces the scene of an earlier call, so SetUp can be called again within a test for a
        // clean start.
        loaded = std::make_unique<ContentScene>(kScene);
        ASSERT_TRUE(loaded->Built());
        // One frame runs before any change, so the tests start from a scene already in motion.
        scene().RunFrame(0.02f);
    }
    Scene& scene() { return loaded->scene; }
    // Dereferences at once, so the path has to name an existing object.
    Object& Find(const std::string& path) { return *loaded->Find(path); }
    // Runs one frame in whose Update the change happens.
    void DuringFrame(std::function<void()> change)
    {
        // Relies on Director staying active, as its Update is what carries out the change.
        Find("/Director").GetComponent<FrameAction>()->action = std::move(change);
        scene().RunFrame(0.02f);
    }
    std::unique_ptr<ContentScene> loaded;
};

TEST_F(ActiveComponents, ListsKeepCreationOrderWhateverTheOrderOfActivation)
{
    struct Case {
        const char* what;
        std::function<void(ActiveComponents&)> change;
        std::vector<std::string> renderers;
        std::string mainCamera;
    };
    // Where just B's camera is disabled or destroyed, its renderer stays listed while the main
    // camera moves on to C. When B is switched off and on again in two separate frames, it returns
    // ahead of C and is the main camera again.
    const std::vector<Case> cases = {
        {"as built", [](ActiveComponents&) {}, {"B", "C", "D"}, "B"},
        {"an earlier object activated mid-frame",
         [](ActiveComponents& t) { t.DuringFrame([&] { t.Find("/A").SetActive(true); }); },
         {"A", "B", "C", "D"}, "A"},
        {"the main camera's object deactivated",
         [](ActiveComponents& t) { t.DuringFrame([&] { t.Find("/B").SetActive(false); }); }, {"C", "D"}, "C"},
        {"the main camera destroyed",
         [](ActiveComponents& t) { t.DuringFrame([&] { t.scene().Destroy(&t.Find("/B")); }); }, {"C", "D"}, "C"},
        {"the main camera component destroyed alone",
         [](ActiveComponents& t) {
             t.DuringFrame([&] { t.scene().Destroy(t.Find("/B").GetComponent<Camera>()); });
         },
         {"B", "C", "D"}, "C"},
        {"the main camera disabled", [](ActiveComponents& t) { t.Find("/B").GetComponent<Camera>()->enabled = false; },
         {"B", "C", "D"}, "C"},
        {"a parent deactivated",
         [](ActiveComponents& t) { t.DuringFrame([&] { t.Find("/Group").SetActive(false); }); }, {"B", "D"}, "B"},
        {"deactivated and back: its place, not the end",
         [](ActiveComponents& t) {
             t.DuringFrame([&] { t.Find("/B").SetActive(false); });
             t.DuringFrame([&] { t.Find("/B").SetActive(true); });
         },
         {"B", "C", "D"}, "B"},
        {"every camera gone",
         [](ActiveComponents& t) {
             t.DuringFrame([&] {
                 t.Find("/B").SetActive(false);
                 t.Find("/Group").SetActive(false);
             });
         },
         {"D"}, "none"},
        {"a clone comes last",
         [](ActiveComponents& t) { t.DuringFrame([&] { t.scene().Instantiate(t.Find("/B"))->name = "B2"; }); },
         {"B", "C", "D", "B2"}, "B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The changes last, so each case needs a new scene. For the first case this repeats the
        // SetUp that the test framework has already run.
        SetUp();
        c.change(*this);
        EXPECT_EQ(ListedRenderers(scene()), c.renderers);
        // The table shows the expected names; this second comparison ties the list to the objects
        // themselves, so the two cannot drift apart.
        EXPECT_EQ(ListedRenderers(scene()), ScannedRenderers(scene()));
        EXPECT_EQ(MainCameraName(scene()), c.mainCamera);
    }
}

TEST_F(ActiveComponents, ADestroyedComponentIsMetUntilTheFrameEnds)
{
    Object& b = Find("/B");
    std::vector<std::string> duringFrame;
    DuringFrame([&] {
        scene().Destroy(b.GetComponent<Renderer>());
        // Read in the same Update, right after Destroy, when the component is marked to go but the
        // frame has not ended.
        duringFrame = ListedRenderers(scene());
        EXPECT_EQ(duringFrame, ScannedRenderers(scene()));
    });
    EXPECT_EQ(duringFrame, (std::vector<std::string>{"B", "C", "D"}));
    // B itself lives on; just its renderer has left the list once the frame is over.
    EXPECT_EQ(ListedRenderers(scene()), (std::vector<std::string>{"C", "D"}));
}

TEST_F(ActiveComponents, ASceneLoadLeavesOnlyTheNewScenesComponents)
{
    Object* survivor = scene().CreateObject("Survivor");
    survivor->AddComponent<Renderer>();
    // Marks the object to be kept when the load clears away the rest of the old scene.
    scene().DontDestroyOnLoad(survivor);
    scene().SetBuilder([](Scene& s, int) {
        s.CreateObject("Fresh")->AddComponent<Renderer>();
        return true;
    });
    scene().LoadScene(0);
    // The lists are compared after a full frame that follows the load request.
    scene().RunFrame(0.02f);
    EXPECT_EQ(ListedRenderers(scene()), ScannedRenderers(scene()));
    // B, C and D are gone with the old scene. Survivor was created before the load and so stays
    // ahead of Fresh.
    EXPECT_EQ(ListedRenderers(scene()), (std::vector<std::string>{"Survivor", "Fresh"}));
}

}  // namespace
}  // namespace bf
