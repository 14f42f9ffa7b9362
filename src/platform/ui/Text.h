/*
 * Holds the data of a text label and hands it by name to a field visitor; nothing here measures or
 * draws it.
 */
#pragma once
#include <string>

#include "platform/core/Component.h"

namespace bf {

// The numbers are repeated in the EnumTraits entries below, so a change here needs the same change
// there.
enum class TextAlignment : int32_t { Left = 0, Center = 1, Right = 2 };
template <>
struct EnumTraits<TextAlignment> {
    static std::span<const EnumEntry> Entries()
    {
        static constexpr EnumEntry entries[] = {{"Left", 0}, {"Center", 1}, {"Right", 2}};
        return entries;
    }
};

class Text final : public ComponentOf<Text> {
public:
    static constexpr const char* kTypeName = "Text";

    std::string text;
    glm::vec4 color{1.0f};
    float fontSize = 32.0f;  // pixels
    TextAlignment align = TextAlignment::Center;

    void Fields(FieldVisitor& v) override
    {
        v("text", text);
        v("color", color);
        v("fontSize", fontSize);
        v("align", align);
    }
};

}  // namespace bf
