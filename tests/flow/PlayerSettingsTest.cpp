// A player's choice as the game reads it back from the store: only a stored 0 or 1 counts; anything
// else, or nothing stored, is the setting's default.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

#include "flow/PlayerSettings.h"
#include "platform/storage/Settings.h"

namespace bf {
namespace {

TEST(PlayerSettings, OnlyAStoredZeroOrOneOverridesTheDefault)
{
    struct Row {
        std::optional<int32_t> stored;  // none: the key is not in the store
        bool onWhenDefaultOn;
        bool onWhenDefaultOff;
    };
    const Row rows[] = {
        {std::nullopt, true, false},
        {0, false, false},
        {1, true, true},
        {-1, true, false},
        {2, true, false},
        {std::numeric_limits<int32_t>::min(), true, false},
        {std::numeric_limits<int32_t>::max(), true, false},
    };
    for (const Row& row : rows) {
        Settings::Instance().OpenInMemory();
        if (row.stored) {
            Settings::Instance().SetInt(PlayerSettings::kMusic, *row.stored);
            Settings::Instance().SetInt(PlayerSettings::kReducedMotion, *row.stored);
        }
        const std::string stored = row.stored ? std::to_string(*row.stored) : "nothing";
        EXPECT_EQ(PlayerSettings::IsOn(PlayerSettings::kMusic), row.onWhenDefaultOn) << "stored " << stored;
        EXPECT_EQ(PlayerSettings::IsOn(PlayerSettings::kReducedMotion), row.onWhenDefaultOff) << "stored " << stored;
    }
    Settings::Instance().OpenInMemory();
    EXPECT_FALSE(PlayerSettings::IsOn("noSuchSetting"));
}

}  // namespace
}  // namespace bf
