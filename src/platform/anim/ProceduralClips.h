#pragma once
#include <array>
#include <string>

#include <glm/glm.hpp>

namespace bf {

// The rig every humanoid shares, by the names of its part objects under the animated object.
enum class RigPart { Torso = 0, Head, ArmL, ArmR, LegL, LegR, Count };
inline constexpr std::array<const char*, size_t(RigPart::Count)> kRigPartNames{"Torso", "Head", "ArmL", "ArmR", "LegL", "LegR"};

enum class Clip { Stand, Walk, Punch, Ready, Shoot, ThrowA, ThrowB, Death };

// A pose as offsets from the rest pose: Euler angles in degrees per part (x swings a limb forward for
// negative values), and a lift of the torso in units.
struct Pose {
    std::array<glm::vec3, size_t(RigPart::Count)> angles{};
    float torsoLift = 0.0f;
};

// The clip an animator controller plays for an integer "value"; unknown values keep the idle clip.
Clip ClipFor(const std::string& controller, int value);
Pose SampleClip(Clip clip, float seconds);
Pose Blend(const Pose& from, const Pose& to, float weight);

}  // namespace bf
