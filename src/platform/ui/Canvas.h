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

private:
    friend class UiSystem;
    float scaleFactor = 1.0f;
};

}  // namespace bf
