#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "platform/core/FieldVisitor.h"

namespace bf {

// The side that threw a fireball; its blast hurts the other side.
enum class SupporterType : int32_t {
    Enemy = 0,
    Player = 1,
};

template <>
struct EnumTraits<SupporterType> {
    static std::span<const EnumEntry> Entries()
    {
        static constexpr std::array<EnumEntry, 2> kEntries{{
            {"Enemy", int32_t(SupporterType::Enemy)},
            {"Player", int32_t(SupporterType::Player)},
        }};
        return kEntries;
    }
};

}  // namespace bf
