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
    // The screen an overlay canvas is authored for, in pixels; 0 by 0 lays it out in plain pixels.
    // Otherwise every offset, size, font and corner on it scales by the factor that fits this size
    // into the safe area, so the same HUD holds on a small phone, a tall one and a desktop window.
    glm::vec3 referenceResolution{0.0f};

    void Fields(FieldVisitor& v) override
    {
        v("mode", mode);
        v("worldPixelSize", worldPixelSize);
        v("referenceResolution", referenceResolution);
    }

    // Screen pixels per authored pixel, as last laid out (1 for a canvas without a reference size).
    float ScaleFactor() const { return scaleFactor; }

    // The canvas an object's UI belongs to: its own or its nearest ancestor's; may be none.
    static const Canvas* Of(const Object& object);

private:
    friend class UiSystem;
    mutable float scaleFactor = 1.0f;  // the layout's result, kept for the renderer and hit tests
};

}  // namespace bf
