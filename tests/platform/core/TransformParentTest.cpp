#include <gtest/gtest.h>

#include "platform/core/Scene.h"
#include "platform/log/Log.h"

namespace bf {
namespace {

size_t CountLines(const std::string& part)
{
    size_t n = 0;
    for (const std::string& line : Log::Lines()) {
        n += line.find(part) != std::string::npos;
    }
    return n;
}

// An object put under itself or under its own child would make the hierarchy a loop, and every walk
// up it (a world position, a look-at) would go round for ever. Each such move is refused, says so,
// and leaves the hierarchy as it was.
TEST(TransformParent, AnObjectNeverBecomesItsOwnAncestor)
{
    Log::SetEchoToStderr(false);
    Scene scene;
    Object* root = scene.CreateObject("Root");
    Object* child = scene.CreateObject("Child", root);
    Object* grandchild = scene.CreateObject("Grandchild", child);
    root->transform.localPosition = {1.0f, 0.0f, 0.0f};
    child->transform.localPosition = {0.0f, 2.0f, 0.0f};
    grandchild->transform.localPosition = {0.0f, 0.0f, 3.0f};
    struct Case {
        Object* object;
        Object* newParent;
    };
    const Case refused[] = {{root, root}, {root, child}, {root, grandchild}, {child, grandchild}, {child, child}};
    for (const Case& c : refused) {
        SCOPED_TRACE(c.object->name + " under " + c.newParent->name);
        Log::ClearLines();
        Object* before = c.object->transform.GetParent();
        c.object->transform.SetParent(c.newParent, true);
        EXPECT_EQ(c.object->transform.GetParent(), before);
        EXPECT_EQ(CountLines("refused to put \"" + c.object->name + "\" under \"" + c.newParent->name + "\""), 1u);
        EXPECT_EQ(root->transform.GetParent(), nullptr);
        EXPECT_EQ(child->transform.GetParent(), root);
        EXPECT_EQ(grandchild->transform.GetParent(), child);
        EXPECT_EQ(root->transform.Children().size(), 1u);
        EXPECT_EQ(grandchild->transform.GetPosition(), glm::vec3(1.0f, 2.0f, 3.0f));
    }
    // Moves that make no loop still happen.
    Log::ClearLines();
    grandchild->transform.SetParent(root, true);
    EXPECT_EQ(grandchild->transform.GetParent(), root);
    EXPECT_EQ(grandchild->transform.GetPosition(), glm::vec3(1.0f, 2.0f, 3.0f));
    child->transform.SetParent(grandchild, true);
    EXPECT_EQ(child->transform.GetParent(), grandchild);
    EXPECT_EQ(CountLines("refused"), 0u);
}

}  // namespace
}  // namespace bf
