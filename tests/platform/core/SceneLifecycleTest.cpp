/*
 * Steps small scenes frame by frame to fix when hooks run, when objects die, what a clone copies,
 * what searches find and how transforms place things. A probe component writes each hook call to
 * one shared list, which the fixture empties before each test, so expected orders can be compared
 * as whole lists. Creation and activation act inside the call, whereas Start, Update and
 * destruction need RunFrame.
 */
#include <gtest/gtest.h>

#include "platform/core/Scene.h"
#include "platform/log/Log.h"

namespace bf {
namespace {

// Writes "label.Hook" for each call it gets. The label is read at the time of the call, so an
// entry also shows whether the label had been set by then.
class Hooks final : public BehaviourOf<Hooks> {
public:
    static constexpr const char* kTypeName = "Hooks";
    // Shared by all instances, which makes the order between different objects visible.
    static inline std::vector<std::string> calls;
    std::string label;
    Ref<Object> target;  // authored reference
    Ref<Hooks> peer;     // authored component reference

    void Awake() override { calls.push_back(label + ".Awake"); }
    void Start() override { calls.push_back(label + ".Start"); }
    void Update() override { calls.push_back(label + ".Update"); }
    // Names the three members that the clone test expects to find in the copy, two of them
    // references that may need remapping.
    void Fields(FieldVisitor& v) override
    {
        v("label", label);
        v("target", target);
        v("peer", peer);
    }
};

class SceneLifecycle : public ::testing::Test {
protected:
    void SetUp() override { Hooks::calls.clear(); }
    Scene scene;
};

TEST_F(SceneLifecycle, AwakeAtCreationStartBeforeFirstUpdate)
{
    Object* o = scene.CreateObject("o");
    auto* h = o->AddComponent<Hooks>();
    h->label = "a";
    // The label is still empty here because AddComponent runs Awake before it returns.
    EXPECT_EQ(Hooks::calls, (std::vector<std::string>{".Awake"})) << "Awake runs when the component joins";
    Hooks::calls.clear();
    scene.RunFrame(0.02f);
    scene.RunFrame(0.02f);
    EXPECT_EQ(Hooks::calls, (std::vector<std::string>{"a.Start", "a.Update", "a.Update"}));
}

TEST_F(SceneLifecycle, InactiveObjectsSleepUntilActivated)
{
    Object* parent = scene.CreateObject("parent");
    // Switched off before the child gets its component, so the component joins asleep. By the time
    // Awake runs the label is set, hence "c.Awake" and not ".Awake".
    parent->SetActive(false);
    Object* child = scene.CreateObject("child", parent);
    child->AddComponent<Hooks>()->label = "c";
    scene.RunFrame(0.02f);
    EXPECT_TRUE(Hooks::calls.empty());
    // The child's own flag was never changed; the parent's alone makes it inactive.
    EXPECT_FALSE(child->ActiveInHierarchy());
    parent->SetActive(true);
    EXPECT_EQ(Hooks::calls, (std::vector<std::string>{"c.Awake"}));
    scene.RunFrame(0.02f);
    EXPECT_EQ(Hooks::calls.back(), "c.Update");
}

TEST_F(SceneLifecycle, DestructionTakesEffectAtEndOfFrameWithChildren)
{
    Object* parent = scene.CreateObject("parent");
    Object* child = scene.CreateObject("child", parent);
    // A Ref turns false once its object is gone. The raw pointers must not be followed after the
    // frame that destroys them.
    Ref<Object> parentRef = parent;
    Ref<Object> childRef = child;
    scene.Destroy(parent);
    EXPECT_TRUE(parentRef) << "still there until the end of the frame";
    scene.RunFrame(0.02f);
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef) << "children go with their parent";
    EXPECT_TRUE(scene.Objects().empty());
}

TEST_F(SceneLifecycle, DelayedDestructionFallsDueAfterItsDelay)
{
    Ref<Object> o = scene.CreateObject("o");
    scene.RunFrame(0.02f);
    scene.Destroy(o.Get(), 0.1f);
    int frames = 0;
    // The bound of 100 ends the loop if the object never dies. A delay of 0.1 s at 0.02 s per
    // frame falls due in the fifth frame.
    while (o && frames < 100) {
        scene.RunFrame(0.02f);
        ++frames;
    }
    EXPECT_EQ(frames, 5);
}

TEST_F(SceneLifecycle, CloneRemapsInternalReferencesAndKeepsExternalOnes)
{
    Object* outside = scene.CreateObject("outside");
    Object* templ = scene.CreateObject("templ");
    // Marked before any component is added, since AddComponent would otherwise run Awake at once.
    // The part below it sleeps too.
    templ->MarkTemplate();
    Object* part = scene.CreateObject("part", templ);
    auto* rootHooks = templ->AddComponent<Hooks>();
    auto* partHooks = part->AddComponent<Hooks>();
    rootHooks->label = "root";
    rootHooks->target = part;      // inside the template
    rootHooks->peer = partHooks;   // inside the template
    partHooks->target = outside;   // outside the template
    EXPECT_TRUE(Hooks::calls.empty()) << "templates never run";

    Object* clone = scene.Instantiate(*templ);
    ASSERT_NE(clone, templ);
    auto* cloneHooks = clone->GetComponent<Hooks>();
    Object* clonePart = clone->transform.Find("part");
    ASSERT_NE(clonePart, nullptr);
    EXPECT_EQ(cloneHooks->label, "root");
    // The reference has to lead to the clone's own part. Pointing at the template's part would let
    // clones act on the template.
    EXPECT_EQ(cloneHooks->target.Get(), clonePart);
    EXPECT_EQ(cloneHooks->peer.Get(), clonePart->GetComponent<Hooks>());
    EXPECT_EQ(clonePart->GetComponent<Hooks>()->target.Get(), outside);
    EXPECT_EQ(rootHooks->target.Get(), part) << "the template is untouched";
    // The root wakes before its child, and its label is already copied by then. The part's label
    // was never set, so its entry is bare.
    EXPECT_EQ(Hooks::calls, (std::vector<std::string>{"root.Awake", ".Awake"})) << "a clone wakes inside the call";
}

TEST_F(SceneLifecycle, FindByTagSkipsInactiveAndTemplates)
{
    Object* a = scene.CreateObject("a");
    Object* b = scene.CreateObject("b");
    Object* c = scene.CreateObject("c");
    Object* t = scene.CreateObject("t");
    // All four carry the tag, so only the inactive flag on b and the template mark on t can keep
    // them out.
    for (Object* o : {a, b, c, t}) {
        o->tag = "Enemy";
    }
    b->SetActive(false);
    t->MarkTemplate();
    EXPECT_EQ(scene.FindWithTag("Enemy"), a);
    const auto all = scene.FindAllWithTag("Enemy");
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].Get(), a);
    EXPECT_EQ(all[1].Get(), c);
    a->SetActive(false);
    // With the first match asleep, the search moves on to the next active one in order of
    // creation.
    EXPECT_EQ(scene.FindWithTag("Enemy"), c);
}

TEST_F(SceneLifecycle, TransformParentingKeepsOrResetsWorldPlacement)
{
    Object* parent = scene.CreateObject("parent");
    parent->transform.localPosition = {10, 0, 0};
    parent->transform.localRotation = LookRotation({1, 0, 0});  // facing +x
    Object* child = scene.CreateObject("child");
    child->transform.localPosition = {0, 0, 5};
    child->transform.SetParent(parent, true);
    // Keeping the world placement means the local one was recomputed, as the parent stands at x =
    // 10 and is turned.
    EXPECT_NEAR(glm::distance(child->transform.GetPosition(), glm::vec3(0, 0, 5)), 0.0f, 1e-5f);
    // Detaching with the world placement kept makes the local position (0, 0, 5) again, which the
    // next call then reads relative to the parent.
    child->transform.SetParent(nullptr, true);
    child->transform.SetParent(parent, false);
    // Local (0,0,5) in a parent at x=10 facing +x lies at (15, 0, 0).
    EXPECT_NEAR(glm::distance(child->transform.GetPosition(), glm::vec3(15, 0, 0)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(child->transform.Forward(), glm::vec3(1, 0, 0)), 0.0f, 1e-5f);
}

TEST_F(SceneLifecycle, LookAtPointsForwardWithWorldUp)
{
    Object* o = scene.CreateObject("o");
    o->transform.localPosition = {1, 2, 3};
    o->transform.LookAt({1, 2, 10});
    EXPECT_NEAR(glm::distance(o->transform.Forward(), glm::vec3(0, 0, 1)), 0.0f, 1e-5f);
    o->transform.LookAt({-4, 2, 3});
    EXPECT_NEAR(glm::distance(o->transform.Forward(), glm::vec3(-1, 0, 0)), 0.0f, 1e-5f);
    EXPECT_NEAR(o->transform.Up().y, 1.0f, 1e-5f);
    // The view direction is now parallel to world up, so the usual cross product of the two has no
    // length to build a rotation from.
    o->transform.LookAt({1, 50, 3});  // straight up: still a valid rotation
    EXPECT_NEAR(glm::distance(o->transform.Forward(), glm::vec3(0, 1, 0)), 0.0f, 1e-5f);
}

TEST_F(SceneLifecycle, FrameTimeIsCappedForStalls)
{
    scene.RunFrame(2.0f);
    EXPECT_FLOAT_EQ(scene.time.deltaTime, Time::kMaxFrameSeconds);
    // The unscaled time keeps the full stall; the cap applies to the scaled step alone.
    EXPECT_FLOAT_EQ(scene.time.unscaledDeltaTime, 2.0f);
}

}  // namespace
}  // namespace bf
