#include <cstring>
#include <functional>
#include <string>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "platform/core/Scene.h"

namespace bf {
namespace {

// The world values as a walk up the parent chain makes them, with nothing kept between reads.
glm::mat4 WalkedLocalToWorld(const Object& o)
{
    const Transform& t = o.transform;
    const glm::mat4 local = glm::translate(glm::mat4(1.0f), t.localPosition) * glm::mat4_cast(t.localRotation) *
                            glm::scale(glm::mat4(1.0f), t.localScale);
    const Object* p = t.GetParent();
    return p ? WalkedLocalToWorld(*p) * local : local;
}

glm::quat WalkedRotation(const Object& o)
{
    const Object* p = o.transform.GetParent();
    return p ? WalkedRotation(*p) * o.transform.localRotation : o.transform.localRotation;
}

glm::vec3 WalkedScale(const Object& o)
{
    const Object* p = o.transform.GetParent();
    return p ? WalkedScale(*p) * o.transform.localScale : o.transform.localScale;
}

glm::vec3 WalkedPosition(const Object& o)
{
    const Object* p = o.transform.GetParent();
    return p ? glm::vec3(WalkedLocalToWorld(*p) * glm::vec4(o.transform.localPosition, 1.0f))
             : o.transform.localPosition;
}

template <class T>
bool SameBits(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

void ExpectWalkedValues(const Object& o)
{
    SCOPED_TRACE(o.name);
    const Transform& t = o.transform;
    EXPECT_TRUE(SameBits(t.LocalToWorld(), WalkedLocalToWorld(o)));
    EXPECT_TRUE(SameBits(t.WorldToLocal(), glm::inverse(WalkedLocalToWorld(o))));
    EXPECT_TRUE(SameBits(t.GetPosition(), WalkedPosition(o)));
    EXPECT_TRUE(SameBits(t.GetRotation(), WalkedRotation(o)));
    EXPECT_TRUE(SameBits(t.GetLossyScale(), WalkedScale(o)));
}

// World values are kept between reads. Whatever changes the chain above an object, by a write to a
// public local value, a world setter or a new parent, the next read gives
// exactly what a fresh walk up the chain gives: a kept value that went stale would move a unit, a
// body or a camera to where its parent was.
TEST(TransformWorld, KeptValuesFollowEveryChangeAboveThem)
{
    Scene scene;
    Object* root = scene.CreateObject("Root");
    Object* arm = scene.CreateObject("Arm", root);
    Object* hand = scene.CreateObject("Hand", arm);
    Object* other = scene.CreateObject("Other");
    root->transform.localPosition = {1.0f, 2.0f, 3.0f};
    root->transform.localRotation = EulerDegrees({0.0f, 30.0f, 0.0f});
    arm->transform.localPosition = {0.0f, 1.5f, 0.25f};
    arm->transform.localScale = {2.0f, 2.0f, 2.0f};
    hand->transform.localPosition = {0.5f, 0.0f, 0.0f};
    other->transform.localPosition = {-4.0f, 0.0f, 7.0f};
    other->transform.localRotation = EulerDegrees({10.0f, 0.0f, 45.0f});

    struct Case {
        std::string what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"root's local position written", [&] { root->transform.localPosition.x += 0.75f; }},
        {"root's local rotation written", [&] { root->transform.localRotation = EulerDegrees({5.0f, 60.0f, 0.0f}); }},
        {"middle scale written", [&] { arm->transform.localScale.y = 0.5f; }},
        {"middle placed in world space", [&] { arm->transform.SetPosition({3.0f, 3.0f, 3.0f}); }},
        {"middle turned in world space", [&] { arm->transform.LookAt({0.0f, 0.0f, 10.0f}); }},
        {"leaf placed in world space", [&] { hand->transform.SetPosition({-1.0f, 0.5f, 2.0f}); }},
        {"a zero's sign flipped", [&] { root->transform.localPosition.z = -0.0f; }},
        {"a zero's sign flipped back", [&] { root->transform.localPosition.z = 0.0f; }},
        {"written back unchanged", [&] { arm->transform.localPosition = arm->transform.localPosition; }},
        {"middle moved under another root", [&] { arm->transform.SetParent(other, true); }},
        {"middle moved back, keeping locals", [&] { arm->transform.SetParent(root, false); }},
        {"middle made a root", [&] { arm->transform.SetParent(nullptr, true); }},
        {"middle put back under root", [&] { arm->transform.SetParent(root, true); }},
        {"root moved after its child was read", [&] { root->transform.localPosition.y -= 1.0f; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Read first, so that the values are kept when the change comes.
        for (const Object* o : {root, arm, hand, other}) {
            ExpectWalkedValues(*o);
        }
        c.change();
        for (const Object* o : {hand, arm, root, other}) {
            ExpectWalkedValues(*o);
        }
    }
}

}  // namespace
}  // namespace bf
