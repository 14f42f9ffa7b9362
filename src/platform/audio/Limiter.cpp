#include "platform/audio/Limiter.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioFormat.h"

namespace bf {

Limiter::Limiter()
    : holdLength(int32_t(kHoldSeconds * kAudioSampleRateHz)),
      releaseFactor(float(std::exp(-1.0 / (double(kReleaseSeconds) * kAudioSampleRateHz))))
{
}

void Limiter::Process(std::span<float> interleaved)
{
    for (size_t i = 0; i + 1 < interleaved.size(); i += 2) {
        float& left = interleaved[i];
        float& right = interleaved[i + 1];
        const float excess = std::max(std::abs(left), std::abs(right)) - kCeiling;
        if (excess >= overshoot && excess > 0.0f) {
            overshoot = excess;
            holdSamples = holdLength;
        } else if (holdSamples > 0) {
            --holdSamples;
        } else if (overshoot > 0.0f) {
            // A release that has come within a hair of the ceiling is done; without this the
            // overshoot would creep down forever in denormal steps.
            overshoot = overshoot < 1e-7f ? 0.0f : overshoot * releaseFactor;
            overshoot = std::max(overshoot, excess);
        }
        if (overshoot > 0.0f) {
            const float gain = kCeiling / (kCeiling + overshoot);
            left *= gain;
            right *= gain;
        }
    }
}

}  // namespace bf
