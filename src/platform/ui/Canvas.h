#pragma once
#include <algorithm>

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
//
// An overlay canvas with a reference size is authored for a screen of that size: on another, its
// sizes, offsets and fonts scale by ScaleFactor, the reference fitted inside the screen, so a HUD
// made for a 540x960 window keeps its proportions on a phone's 1170x2532 pixels instead of shrinking
// to a corner of them. Positions stay window pixels either way.
class Canvas final : public ComponentOf<Canvas> {
public:
    static constexpr const char* kTypeName = "Canvas";

    CanvasMode mode = CanvasMode::ScreenOverlay;
    Ref<Camera> worldCamera;  // may be none
    float worldPixelSize = 0.01f;  // world units per UI pixel on a world-space canvas
    glm::vec3 referenceSize{0.0f};  // overlay: x, y of the screen it is authored for; 0: no scaling

    void Fields(FieldVisitor& v) override
    {
        v("mode", mode);
        v("worldPixelSize", worldPixelSize);
        v("referenceSize", referenceSize);
    }

    // Window pixels per authored pixel on a screen of this size: 1 without a reference size.
    float ScaleFactor(glm::vec2 screenSize) const
    {
        if (mode != CanvasMode::ScreenOverlay || !(referenceSize.x > 0.0f) || !(referenceSize.y > 0.0f) ||
            !(screenSize.x > 0.0f) || !(screenSize.y > 0.0f)) {
            return 1.0f;
        }
        return std::min(screenSize.x / referenceSize.x, screenSize.y / referenceSize.y);
    }

    // The canvas an object's UI belongs to: its own or its nearest ancestor's; may be none.
    static const Canvas* Of(const Object& object);
};

}  // namespace bf
