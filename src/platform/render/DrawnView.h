#pragma once
#include <optional>

#include "platform/core/Ref.h"
#include "platform/core/SceneSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/Projection.h"

namespace bf {

// The view the screen shows. It follows the main camera; when the main camera changes it blends,
// eased, from the view on screen to the new camera, over the longer of the new camera's blend-in time
// and the old camera's blend-out time (and never faster than the blend it interrupts). Which camera is
// active stays the game's business; only the picture moves smoothly.
//
// It advances after the frame's behaviours, so the view it holds during a frame is the one drawn at
// the end of the previous frame: the picture the player was looking at when the finger moved. The
// renderer draws it and every screen query goes through it, so a point picked under a finger during a
// blend lands under that finger.
class DrawnView final : public SceneSystem {
public:
    static DrawnView* Of(const Scene& scene);

    // Scales every blend time; 0 makes every change a cut (for a reduced-motion setting). It outlives
    // scene loads, as the system does.
    void SetBlendTimeScale(float scale) { blendTimeScale = scale < 0.0f ? 0.0f : scale; }
    float BlendTimeScale() const { return blendTimeScale; }

    bool IsBlending() const { return blending; }

    // Shakes the picture for `seconds`, swaying up to `strength` world units across the view and
    // fading out; a stronger shake takes over a weaker one under way. It is part of the view, so a ray
    // cast from the pointer during a shake still lands under the finger.
    static constexpr float kMaxShakeStrength = 1.0f;
    static constexpr float kMaxShakeSeconds = 2.0f;
    void AddShake(float strength, float seconds);
    bool IsShaking() const { return shakeElapsed < shakeSeconds; }
    glm::vec3 ShakeOffset() const { return shakeOffset; }

    // The view on screen: during a blend the one drawn last, otherwise the main camera's; none without
    // a camera at all.
    static std::optional<CameraParams> Current(const Scene& scene);
    // Through the view as drawn; the main camera's where there is no drawn view yet. With no camera at
    // all, a ray straight down from the origin and the origin's pixel at the bottom left.
    static Ray ScreenPointToRay(const Scene& scene, glm::vec2 screen);
    static glm::vec3 WorldToScreenPoint(const Scene& scene, glm::vec3 world);

    void LateUpdate(Scene& scene, float deltaTime) override;
    void OnUnload(Scene& scene) override;

private:
    float blendTimeScale = 1.0f;
    bool hasView = false;
    CameraParams view;        // as drawn this frame
    Ref<Camera> following;    // the camera the view follows or blends to
    bool blending = false;
    CameraParams blendFrom;   // the view on screen when the blend began
    float blendSeconds = 0.0f;
    float blendElapsed = 0.0f;
    float shakeStrength = 0.0f;
    float shakeSeconds = 0.0f;
    float shakeElapsed = 0.0f;
    glm::vec3 shakeOffset{0.0f};  // added to the view's position this frame
};

}  // namespace bf
