#pragma once
#include <cstdint>
#include <span>

namespace bf {

// The master bus's peak limiter. Below the ceiling it does nothing at all, so one hit, however loud
// it is authored, passes untouched and nothing pumps. Above it the gain drops at once (no look-ahead:
// a look-ahead would delay every sound and break starts that are exact to the frame), holds long enough
// for the lowest notes' cycles not to wobble it, and recovers smoothly. The only distortion is on the
// rising edge of a new, louder peak, one part of one cycle, inside a crowd of hits that masks it.
class Limiter {
public:
    static constexpr float kCeiling = 0.98f;          // about -0.2 dBFS: no sample ever leaves +-kCeiling
    static constexpr float kHoldSeconds = 0.025f;     // a full cycle of 40 Hz
    static constexpr float kReleaseSeconds = 0.08f;   // time constant of the recovery: about 100 dB/s at first

    Limiter();

    // Interleaved stereo, in place; both channels share one gain, so the image does not shift.
    void Process(std::span<float> interleaved);
    // 1 when idle; the gain applied to the last sample otherwise.
    float CurrentGain() const { return kCeiling / (kCeiling + overshoot); }
    bool IsIdle() const { return overshoot == 0.0f; }

private:
    // How far the peak being held or released lies above the ceiling. Kept apart from the ceiling so
    // that the release's last, tiny steps are not lost to a float's rounding near 1.0.
    float overshoot = 0.0f;
    int32_t holdSamples = 0;
    int32_t holdLength;
    float releaseFactor;
};

}  // namespace bf
