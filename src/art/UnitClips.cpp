/*
 * Computes the poses of a jointed figure from time alone and registers them as named clips, with
 * no stored keyframes. SampleClip turns a clip and a time in seconds into a Pose; repeating clips
 * use a sine or fmod, while one-off moves clamp their progress and so hold their last pose.
 * RegisterUnitClips then ties the clips to the "unit", "archer" and "wizard" controllers, which
 * pick a clip by an integer value and name a default for the rest.
 */
#include "art/GameArt.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/ClipRegistry.h"

namespace bf {
namespace {

constexpr float kTau = 6.2831853f;

// Eases 0 to 1 with a flat start and end. It does not clamp: an input of 2 gives -4, so callers
// must pass 0 to 1.
float Smooth(float t) { return t * t * (3.0f - 2.0f * t); }

// 0 → 1 quickly, then back to 0: the arc of a strike that lasts `length` seconds and strikes at `peak`.
float Strike(float seconds, float peak, float length)
{
    // Zero at both ends lets a repeated strike join up without a jump. With peak 0.12 and length
    // 0.4, the result is 0.5 at 0.06 s, 1 at 0.12 s and 0.5 again at 0.26 s.
    if (seconds <= 0.0f || seconds >= length) {
        return 0.0f;
    }
    if (seconds < peak) {
        return Smooth(seconds / peak);
    }
    return 1.0f - Smooth((seconds - peak) / (length - peak));
}

// Returns a reference into the pose, so assigning to it sets all three angles of the part at once.
glm::vec3& At(Pose& p, RigPart part) { return p.angles[size_t(part)]; }

enum class Clip { Stand, Walk, Punch, Ready, Shoot, ThrowA, ThrowB, Death, Cheer };

Pose SampleClip(Clip clip, float t)
{
    // Parts that a case does not set keep the values of a fresh Pose.
    Pose p;
    switch (clip) {
    case Clip::Stand: {
        const float breath = std::sin(kTau * t / 2.4f);
        p.torsoLift = 0.008f * breath;
        At(p, RigPart::ArmL) = {-4.0f * breath, 0.0f, -6.0f};
        At(p, RigPart::ArmR) = {4.0f * breath, 0.0f, 6.0f};
        At(p, RigPart::Head) = {2.0f * breath, 0.0f, 0.0f};
        break;
    }
    case Clip::Walk: {
        // One full stride takes 0.6 s. Each arm swings against the leg on its own side.
        const float s = std::sin(kTau * t / 0.6f);
        At(p, RigPart::LegL) = {32.0f * s, 0.0f, 0.0f};
        At(p, RigPart::LegR) = {-32.0f * s, 0.0f, 0.0f};
        At(p, RigPart::ArmL) = {-28.0f * s, 0.0f, -5.0f};
        At(p, RigPart::ArmR) = {28.0f * s, 0.0f, 5.0f};
        At(p, RigPart::Torso) = {4.0f, 4.0f * s, 0.0f};
        // The absolute value lifts the body twice per stride, once for each leg's swing.
        p.torsoLift = 0.03f * std::abs(s);
        break;
    }
    case Clip::Punch: {
        // Punches repeat while the value stays; each lasts 0.4 s, the fist lands at 0.12 s.
        const float k = Strike(std::fmod(t, 0.4f), 0.12f, 0.4f);
        // The striking arm goes from -20 at rest to -90 when k is 1, while the left arm keeps its
        // guard.
        At(p, RigPart::ArmR) = {-20.0f - 70.0f * k, 0.0f, 10.0f};
        At(p, RigPart::ArmL) = {-45.0f, 0.0f, -15.0f};
        At(p, RigPart::Torso) = {6.0f * k, 18.0f * k, 0.0f};
        At(p, RigPart::LegL) = {-12.0f, 0.0f, 0.0f};
        At(p, RigPart::LegR) = {12.0f, 0.0f, 0.0f};
        break;
    }
    case Clip::Ready:
    case Clip::Shoot: {
        // The bow arm points at the target; the string hand draws back and lets go.
        const float draw = clip == Clip::Shoot ? Strike(t, 0.12f, 0.3f) : 0.0f;
        // With draw at 0 both clips give the same pose, so Shoot starts from Ready and settles
        // back into it after 0.3 s.
        At(p, RigPart::ArmL) = {-85.0f, 0.0f, 0.0f};
        At(p, RigPart::ArmR) = {-80.0f + 25.0f * draw, 0.0f, 20.0f + 25.0f * draw};
        At(p, RigPart::Head) = {4.0f, 0.0f, 0.0f};
        p.torsoLift = 0.005f * std::sin(kTau * t / 2.0f);
        break;
    }
    case Clip::ThrowA:
    case Clip::ThrowB: {
        const RigPart arm = clip == Clip::ThrowA ? RigPart::ArmR : RigPart::ArmL;
        const RigPart other = clip == Clip::ThrowA ? RigPart::ArmL : RigPart::ArmR;
        // Two stages that do not overlap: wind up until 0.15 s, release until 0.35 s. The arm goes
        // from 0 to 40 and then to 40 - 190 = -150, where it stays.
        const float windUp = std::clamp(t / 0.15f, 0.0f, 1.0f);
        const float release = std::clamp((t - 0.15f) / 0.2f, 0.0f, 1.0f);
        At(p, arm) = {40.0f * Smooth(windUp) - 190.0f * Smooth(release), 0.0f, 0.0f};
        At(p, other) = {-30.0f, 0.0f, 0.0f};
        At(p, RigPart::Torso) = {-8.0f * windUp + 16.0f * release, 0.0f, 0.0f};
        break;
    }
    case Clip::Cheer: {
        // Both fists up and a hop, 0.5 s a beat; the arms pump against the hop.
        const float beat = std::fmod(t, 0.5f) / 0.5f;
        // Half a sine wave per beat: it rises from 0 to 1 and is back at 0 when the next beat
        // starts, so the body does not dip below its standing height.
        const float hop = std::sin(beat * kTau * 0.5f);
        // Fades the cheer in over the first 0.2 s so that the arms do not snap up.
        const float raise = Smooth(std::clamp(t / 0.2f, 0.0f, 1.0f));
        At(p, RigPart::ArmL) = {(-150.0f - 20.0f * hop) * raise, 0.0f, -18.0f * raise};
        At(p, RigPart::ArmR) = {(-150.0f - 20.0f * hop) * raise, 0.0f, 18.0f * raise};
        At(p, RigPart::Head) = {-10.0f * raise, 0.0f, 0.0f};
        At(p, RigPart::LegL) = {-10.0f * hop, 0.0f, 0.0f};
        At(p, RigPart::LegR) = {-10.0f * hop, 0.0f, 0.0f};
        p.torsoLift = 0.12f * hop * raise;
        break;
    }
    case Clip::Death: {
        // Reaches 1 after 0.8 s and stays there, so the body remains down.
        const float fall = Smooth(std::clamp(t / 0.8f, 0.0f, 1.0f));
        At(p, RigPart::Torso) = {-80.0f * fall, 0.0f, 0.0f};
        At(p, RigPart::ArmL) = {-150.0f * fall, 0.0f, -20.0f * fall};
        At(p, RigPart::ArmR) = {-150.0f * fall, 0.0f, 20.0f * fall};
        At(p, RigPart::LegL) = {-20.0f * fall, 0.0f, 0.0f};
        At(p, RigPart::LegR) = {-10.0f * fall, 0.0f, 0.0f};
        p.torsoLift = -0.25f * fall;
        break;
    }
    }
    return p;
}


// Fixes the clip at compile time, which gives each clip a plain function of seconds to register.
template <Clip clip>
Pose Sample(float seconds)
{
    return SampleClip(clip, seconds);
}

}  // namespace

void RegisterUnitClips()
{
    // The controllers below refer to clips by these strings, so a renamed clip must be renamed
    // there as well.
    ClipRegistry::RegisterClip("Stand", Sample<Clip::Stand>);
    ClipRegistry::RegisterClip("Walk", Sample<Clip::Walk>);
    ClipRegistry::RegisterClip("Punch", Sample<Clip::Punch>);
    ClipRegistry::RegisterClip("Ready", Sample<Clip::Ready>);
    ClipRegistry::RegisterClip("Shoot", Sample<Clip::Shoot>);
    ClipRegistry::RegisterClip("ThrowA", Sample<Clip::ThrowA>);
    ClipRegistry::RegisterClip("ThrowB", Sample<Clip::ThrowB>);
    ClipRegistry::RegisterClip("Death", Sample<Clip::Death>);
    ClipRegistry::RegisterClip("Cheer", Sample<Clip::Cheer>);
    // The values of the animation parameter "value": units 0 stand, 1 walk, 6 punch; shooters 0 ready,
    // 1 the shot or the first throw, 2 the second throw, 5 death.
    ClipRegistry::RegisterController("unit", {{1, "Walk"}, {6, "Punch"}, {kUnitCheerValue, "Cheer"}}, "Stand");
    // Values missing from a table fall to the last argument. The archer shows the same shot for
    // both throw values, where the wizard changes arms.
    ClipRegistry::RegisterController("archer", {{1, "Shoot"}, {2, "Shoot"}, {5, "Death"}}, "Ready");
    ClipRegistry::RegisterController("wizard", {{1, "ThrowA"}, {2, "ThrowB"}, {5, "Death"}}, "Ready");
}

}  // namespace bf
