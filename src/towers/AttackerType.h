#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "platform/core/FieldVisitor.h"

namespace bf {

// What a shooter fires. Both sides' shooters share it; only Archer and Wizard fire at all.
enum class AttackerType : int32_t {
    Shooter = 0,
    Archer = 1,
    Hitter = 2,
    Wizard = 3,
};

template <>
struct EnumTraits<AttackerType> {
    static std::span<const EnumEntry> Entries()
    {
        static constexpr std::array<EnumEntry, 4> kEntries{{
            {"Shooter", int32_t(AttackerType::Shooter)},
            {"Archer", int32_t(AttackerType::Archer)},
            {"Hitter", int32_t(AttackerType::Hitter)},
            {"Wizard", int32_t(AttackerType::Wizard)},
        }};
        return kEntries;
    }
};

}  // namespace bf
