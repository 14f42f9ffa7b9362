#pragma once
#include <array>

#include <glm/glm.hpp>

namespace bf {

// The rig every humanoid shares, by the names of its part objects under the animated object.
enum class RigPart { Torso = 0, Head, ArmL, ArmR, LegL, LegR, Count };
inline constexpr std::array<const char*, size_t(RigPart::Count)> kRigPartNames{"Torso", "Head", "ArmL", "ArmR", "LegL", "LegR"};

// A pose as offsets from the rest pose: Euler angles in degrees per part (x swings a limb forward for
// negative values), and a lift of the torso in units.
struct Pose {
    std::array<glm::vec3, size_t(RigPart::Count)> angles{};
    float torsoLift = 0.0f;
};

// `weight` 0 gives `from`, 1 gives `to`; it is clamped to that range.
Pose Blend(const Pose& from, const Pose& to, float weight);

}  // namespace bf
