#include "platform/render/DrawnView.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "platform/core/Scene.h"

namespace bf {
namespace {

constexpr float kSwayUpShare = 0.7f;  // a shake sways less up and down than across

// Starts and ends at rest: the view never jumps into motion or stops dead.
float EaseInOut(float t) { return t * t * (3.0f - 2.0f * t); }

CameraParams Mix(const CameraParams& a, const CameraParams& b, float t)
{
    CameraParams m;
    m.position = glm::mix(a.position, b.position, t);
    m.rotation = glm::slerp(a.rotation, glm::dot(a.rotation, b.rotation) < 0.0f ? -b.rotation : b.rotation, t);
    m.fieldOfViewDegrees = glm::mix(a.fieldOfViewDegrees, b.fieldOfViewDegrees, t);
    m.nearClip = glm::mix(a.nearClip, b.nearClip, t);
    m.farClip = glm::mix(a.farClip, b.farClip, t);
    return m;
}

}  // namespace

DrawnView* DrawnView::Of(const Scene& scene) { return scene.GetSystem<DrawnView>(); }

std::optional<CameraParams> DrawnView::Current(const Scene& scene)
{
    const Camera* main = Camera::Main(scene);
    const DrawnView* drawn = Of(scene);
    // Settled on the main camera, the view is that camera as it stands now, moved this frame or not.
    // During a blend, and from a change of camera until the blend starts at the end of its frame, it is
    // the picture last drawn.
    std::optional<CameraParams> current;
    if (drawn && drawn->hasView && (drawn->blending || main != drawn->following.Get())) {
        current = drawn->view;
    } else if (main) {
        current = main->Params();
    }
    if (current && drawn) {
        current->position += drawn->shakeOffset;
    }
    return current;
}

void DrawnView::AddShake(float strength, float seconds)
{
    strength = std::clamp(std::isfinite(strength) ? strength : 0.0f, 0.0f, kMaxShakeStrength);
    seconds = std::clamp(std::isfinite(seconds) ? seconds : 0.0f, 0.0f, kMaxShakeSeconds);
    const float left = IsShaking() ? shakeStrength * (1.0f - shakeElapsed / shakeSeconds) : 0.0f;
    if (strength <= left || seconds <= 0.0f) {
        return;
    }
    shakeStrength = strength;
    shakeSeconds = seconds;
    shakeElapsed = 0.0f;
}

Ray DrawnView::ScreenPointToRay(const Scene& scene, glm::vec2 screen)
{
    if (const std::optional<CameraParams> view = Current(scene)) {
        return bf::ScreenPointToRay(*view, scene.screenSize, screen);
    }
    Ray down;
    down.direction = glm::vec3(0.0f, -1.0f, 0.0f);
    return down;
}

glm::vec3 DrawnView::WorldToScreenPoint(const Scene& scene, glm::vec3 world)
{
    if (const std::optional<CameraParams> view = Current(scene)) {
        return bf::WorldToScreenPoint(*view, scene.screenSize, world);
    }
    return glm::vec3(0.0f);
}

void DrawnView::LateUpdate(Scene& scene, float deltaTime)
{
    // A sway of two incommensurate sines, fading linearly: the same every run, and it draws on no
    // random numbers of the game's.
    shakeOffset = glm::vec3(0.0f);
    if (IsShaking()) {
        shakeElapsed = std::min(shakeElapsed + deltaTime, shakeSeconds);
        const float fade = 1.0f - shakeElapsed / shakeSeconds;
        const float t = shakeElapsed * 60.0f;
        const glm::quat turn = hasView ? view.rotation : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
        // Divided by the sway's largest length, so that `strength` is the most it ever moves.
        const glm::vec3 sway(std::sin(t * 1.7f), kSwayUpShare * std::sin(t * 2.3f + 1.3f), 0.0f);
        shakeOffset = shakeStrength * fade / std::sqrt(1.0f + kSwayUpShare * kSwayUpShare) * (turn * sway);
    }
    Camera* main = Camera::Main(scene);
    if (!main) {
        return;  // nothing to follow: the last view stays on screen
    }
    if (!hasView) {
        // The first picture of a scene is its camera's, without a blend from whatever came before.
        hasView = true;
        following = main;
        view = main->Params();
        return;
    }
    if (main != following.Get()) {
        const Camera* left = following.Get();
        float seconds = std::max(main->blendInSeconds, left ? left->blendOutSeconds : 0.0f);
        if (blending) {
            seconds = std::max(seconds, blendSeconds - blendElapsed);
        }
        seconds *= blendTimeScale;
        following = main;
        blendFrom = view;
        blendSeconds = seconds;
        blendElapsed = 0.0f;
        blending = seconds > 0.0f;
    }
    const CameraParams target = main->Params();
    if (!blending) {
        view = target;
        return;
    }
    // The first frame of a blend already moves: the frame in which the camera changed showed the old view.
    blendElapsed = std::min(blendElapsed + deltaTime, blendSeconds);
    view = Mix(blendFrom, target, EaseInOut(blendElapsed / blendSeconds));
    if (blendElapsed >= blendSeconds) {
        blending = false;
    }
}

void DrawnView::OnUnload(Scene&)
{
    shakeSeconds = 0.0f;
    shakeElapsed = 0.0f;
    shakeOffset = glm::vec3(0.0f);
    hasView = false;
    blending = false;
    following = {};
}

}  // namespace bf
