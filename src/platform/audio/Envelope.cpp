#include "platform/audio/Envelope.h"

#include <cmath>

namespace bf {
namespace {

// Steepness of the decay and release curves: at 5 the level is half way down a seventh of the way in,
// which reads as a natural, struck fall, yet the curve still meets its target at the segment's end.
constexpr float kFallSteepness = 5.0f;

// 1 at x = 0 down to 0 at x = 1.
float Fall(float x)
{
    static const float floorValue = std::exp(-kFallSteepness);
    return (std::exp(-kFallSteepness * x) - floorValue) / (1.0f - floorValue);
}

}  // namespace

float Envelope::LevelAt(float seconds) const
{
    if (seconds < 0.0f) {
        return 0.0f;
    }
    if (seconds < attackSeconds) {
        return seconds / attackSeconds;
    }
    seconds -= attackSeconds;
    if (seconds < decaySeconds) {
        return sustainLevel + (1.0f - sustainLevel) * Fall(seconds / decaySeconds);
    }
    seconds -= decaySeconds;
    if (seconds < sustainSeconds) {
        return sustainLevel;
    }
    seconds -= sustainSeconds;
    if (seconds < releaseSeconds) {
        return sustainLevel * Fall(seconds / releaseSeconds);
    }
    return 0.0f;
}

}  // namespace bf
