/*
 * Numbers the camera states and pairs each number with a name through EnumTraits.
 */
#pragma once
#include <cstdint>

#include "platform/core/FieldVisitor.h"

namespace bf {

enum class CameraState : int32_t { Start = 0, Gameplay = 1, Draw = 2, Battle = 3, LevelWin = 4, LevelFail = 5 };

template <>
struct EnumTraits<CameraState> {
    static std::span<const EnumEntry> Entries()
    {
        // Written out by hand beside the enum: a new state needs an entry here too.
        static constexpr EnumEntry entries[] = {{"Start", 0},  {"Gameplay", 1}, {"Draw", 2},
                                                {"Battle", 3}, {"LevelWin", 4}, {"LevelFail", 5}};
        return entries;
    }
};

}  // namespace bf
