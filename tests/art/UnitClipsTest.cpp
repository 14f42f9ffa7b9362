/*
 * Checks that the registered game art ties controller values to the right clips and that the punch
 * clip repeats; both tests look clips up by name in the shared ClipRegistry, so RegisterGameArt
 * has to run first.
 */
#include <gtest/gtest.h>

#include "art/GameArt.h"
#include "platform/anim/ClipRegistry.h"

namespace bf {
namespace {

TEST(UnitClips, ControllersMapTheirValues)
{
    RegisterGameArt();
    struct Case {
        const char* controller;
        int value;
        const char* clip;
    };
    for (const Case& c : {Case{"unit", 0, "Stand"}, Case{"unit", 1, "Walk"}, Case{"unit", 6, "Punch"}, Case{"unit", 7, "Cheer"},
                          Case{"unit", 3, "Stand"}, Case{"archer", 0, "Ready"}, Case{"archer", 1, "Shoot"},
                          Case{"archer", 2, "Shoot"}, Case{"archer", 5, "Death"}, Case{"wizard", 1, "ThrowA"},
                          Case{"wizard", 2, "ThrowB"}, Case{"wizard", 5, "Death"}, Case{"wizard", 6, "Ready"}}) {
        EXPECT_EQ(ClipRegistry::ClipFor(c.controller, c.value), ClipRegistry::FindClip(c.clip))
            << c.controller << " " << c.value;
    }
}

TEST(UnitClips, APunchRepeatsWhileTheValueStays)
{
    RegisterGameArt();
    const int32_t punch = ClipRegistry::FindClip("Punch");
    ASSERT_NE(punch, ClipRegistry::kNoClip);
    const Pose landed = ClipRegistry::SampleClip(punch, 0.12f);
    // This sample is 0.40 s after the first, so equal arm angles fit a swing that comes round
    // again every 0.40 s while the value stays.
    const Pose again = ClipRegistry::SampleClip(punch, 0.52f);
    EXPECT_NEAR(landed.angles[size_t(RigPart::ArmR)].x, again.angles[size_t(RigPart::ArmR)].x, 1e-3f);
    EXPECT_LT(landed.angles[size_t(RigPart::ArmR)].x, -80.0f) << "the fist lands at 0.12 s";
}

}  // namespace
}  // namespace bf
