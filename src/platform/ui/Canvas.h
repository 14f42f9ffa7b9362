#pragma once
#include "platform/core/Component.h"
#include "platform/render/Camera.h"

namespace bf {

enum class CanvasMode : int32_t { ScreenOverlay = 0, WorldSpace = 1 };
template <>
struct EnumTraits<CanvasMode> {
    static std::span<const EnumEntry> Entries()
    {
        static constexpr EnumEntry entries[] = {{"ScreenOverlay", 0}, {"WorldSpace", 1}};
        return entries;
    }
};

// Root of UI content. An overlay canvas lays its children out in window pixels (origin bottom left); a
// world-space canvas places its labels in the world, drawn for `worldCamera`.
class Canvas final : public ComponentOf<Canvas> {
public:
    static constexpr const char* kTypeName = "Canvas";

    CanvasMode mode = CanvasMode::ScreenOverlay;
    Ref<Camera> worldCamera;  // may be none
    float worldPixelSize = 0.01f;  // world units per UI pixel on a world-space canvas

    void Fields(FieldVisitor& v) override
    {
        v("mode", mode);
        v("worldPixelSize", worldPixelSize);
    }
};

}  // namespace bf
