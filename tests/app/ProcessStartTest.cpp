// The process's start time as the window's start trace reads it from /proc.
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "app/WindowedRun.h"

namespace bf {
namespace {

TEST(ProcessStartTicks, ReadsTheTwentySecondFieldCountedFromTheLastParenthesis)
{
    const struct {
        const char* name;
        std::string stat;
        std::optional<unsigned long long> ticks;
    } cases[] = {
        {"plain", "4242 (bridgefront) R 1 4242 4242 0 -1 4194560 1 0 0 0 0 0 0 0 20 0 1 0 2749031 9000 10 1844\n",
         2749031ULL},
        // A name may hold spaces and parentheses: counted from the first ')', the fields would shift.
        {"name with ') ('", "7 (a) (b c) S 1 7 7 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 123 0 0\n", 123ULL},
        {"no name", "4242 bridgefront R 1 4242", std::nullopt},
        {"cut short", "4242 (bridgefront) R 1 4242 4242 0 -1", std::nullopt},
        {"not a number", "1 (x) R 1 1 1 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 12ab 0\n", std::nullopt},
        {"negative", "1 (x) R 1 1 1 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 -5 0\n", std::nullopt},
        {"too big", "1 (x) R 1 1 1 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 99999999999999999999999 0\n", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProcessStartTicks(c.stat), c.ticks) << c.name;
    }
}

TEST(ProcessStartTicks, ThisProcessHasAStartTime)
{
    std::FILE* file = std::fopen("/proc/self/stat", "r");
    ASSERT_NE(file, nullptr);
    char text[1024] = {};
    const size_t length = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    EXPECT_TRUE(ProcessStartTicks(std::string_view(text, length)).has_value()) << text;
}

}  // namespace
}  // namespace bf
