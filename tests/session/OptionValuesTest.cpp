/*
 * Feeds accepted and refused strings to the option readers and compares the values and the fault
 * texts; no session is started.
 */
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "session/OptionValues.h"

namespace bf {
namespace {

// The readers the command line and a page's URL query share: whole decimal text within the option's
// range, or a fault that names the option as that caller calls it.
TEST(OptionValues, EachReaderTakesWholeTextInItsRangeOnly)
{
    EXPECT_EQ(*OptionValues::Seed("0"), 0u);
    // The largest 64-bit value. One more, 18446744073709551616, stands in the refused list below,
    // so overflow must be refused and not wrapped to 0.
    EXPECT_EQ(*OptionValues::Seed("18446744073709551615"), 18446744073709551615ull);
    EXPECT_EQ(*OptionValues::Level("3", "level"), 3);
    EXPECT_EQ(*OptionValues::Frames("10000000"), 10000000);
    EXPECT_DOUBLE_EQ(*OptionValues::FrameSeconds("0.0166"), 0.0166);
    EXPECT_DOUBLE_EQ(*OptionValues::FrameSeconds("1e-3"), 0.001);
    EXPECT_EQ(*OptionValues::LevelsToWin("1"), 1);
    EXPECT_EQ(*OptionValues::WindowPixels("8192", "--width"), 8192);

    for (const char* bad : {"", "-1", "+1", " 1", "1 ", "1x", "0x10", "18446744073709551616", "1e3"}) {
        SCOPED_TRACE(bad);
        const auto seed = OptionValues::Seed(bad, "seed");
        ASSERT_FALSE(seed);
        EXPECT_EQ(seed.ErrorText(), "seed: expected a whole number from 0 to 18446744073709551615\n");
    }
    // 2147483648 is one past the int32_t maximum, and the twenty nines fit no 64-bit integer
    // either; both must end in the same range text.
    for (const char* bad : {"", "-1", "2147483648", "99999999999999999999", "1.5", "level"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(OptionValues::Level(bad, "level").ErrorText(), "level: expected a whole number from 0 to 2147483647\n");
    }
    for (const char* bad : {"", "-1", "10000001", "1e9"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(OptionValues::Frames(bad));
    }
    // NaN compares false with both bounds, so it needs more than a below-or-above test. "0x1p-6"
    // is 0.015625, inside the range, and is refused for its form alone.
    for (const char* bad : {"", "0", "nan", "NaN", "inf", "-inf", "0.2", "0.00001", "1e400", "-0.01", "0x1p-6", " 0.01",
                            "0.01s", ".", "e"}) {
        SCOPED_TRACE(bad);
        const auto dt = OptionValues::FrameSeconds(bad);
        ASSERT_FALSE(dt);
        EXPECT_EQ(dt.ErrorText(), "--dt: expected seconds from 0.0001 to 0.1\n");
    }
    EXPECT_FALSE(OptionValues::LevelsToWin("0"));
    EXPECT_FALSE(OptionValues::WindowPixels("63", "--width"));
}

}  // namespace
}  // namespace bf
