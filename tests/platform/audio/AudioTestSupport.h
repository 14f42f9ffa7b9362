/*
 * Builds simple sounds, renders them through a Mixer and reduces the output to numbers a test can
 * compare. A test typically plays a buffer from Constant or Sine, collects interleaved stereo with
 * MixSeconds, splits it with Channel and measures one side. The helpers hold no state of their
 * own. What advances is the mixer passed in, so successive MixSeconds calls return consecutive
 * stretches of one stream.
 */
#pragma once
#include <algorithm>
#include <cmath>
#include <numbers>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/audio/AudioFormat.h"
#include "platform/audio/Mixer.h"
#include "platform/audio/SoundBuffer.h"

namespace bf::audiotest {

inline constexpr double kRate = kAudioSampleRateHz;

inline float Peak(std::span<const float> s)
{
    float peak = 0.0f;
    for (float v : s) {
        peak = std::max(peak, std::abs(v));
    }
    return peak;
}

inline double Rms(std::span<const float> s)
{
    double sum = 0.0;
    for (float v : s) {
        sum += double(v) * v;
    }
    return s.empty() ? 0.0 : std::sqrt(sum / double(s.size()));
}

// Frequency of a periodic mono signal from its rising zero crossings, interpolated between samples.
inline double MeasureFrequency(std::span<const float> s)
{
    std::vector<double> crossings;
    for (size_t i = 1; i < s.size(); ++i) {
        // Strict on the left and inclusive on the right, so a sample of exactly zero counts once
        // and the divisor below is above zero.
        if (s[i - 1] < 0.0f && s[i] >= 0.0f) {
            // Samples of -0.25 at index 9 and 0.75 at index 10 give 9 + 0.25 / 1.0 = 9.25.
            crossings.push_back(double(i - 1) + double(-s[i - 1]) / double(s[i] - s[i - 1]));
        }
    }
    if (crossings.size() < 2) {
        return 0.0;
    }
    // N crossings enclose N - 1 periods, hence at least two are needed for an answer.
    return kRate * double(crossings.size() - 1) / (crossings.back() - crossings.front());
}

// One channel of an interleaved stereo block.
inline std::vector<float> Channel(std::span<const float> interleaved, int channel)
{
    std::vector<float> out;
    out.reserve(interleaved.size() / 2);
    for (size_t i = size_t(channel); i < interleaved.size(); i += 2) {
        out.push_back(interleaved[i]);
    }
    return out;
}

// Index of the first stereo sample louder than `threshold`, or -1.
inline int64_t FirstSounding(std::span<const float> interleaved, float threshold = 1e-6f)
{
    // The bound looks at whole left/right pairs, and the result counts pairs, not floats.
    for (size_t i = 0; i + 1 < interleaved.size(); i += 2) {
        if (std::abs(interleaved[i]) > threshold || std::abs(interleaved[i + 1]) > threshold) {
            return int64_t(i / 2);
        }
    }
    return -1;
}

inline std::shared_ptr<const SoundBuffer> Constant(float value, double seconds)
{
    auto sound = std::make_shared<SoundBuffer>();
    sound->samples.assign(size_t(seconds * kRate), value);
    return sound;
}

inline std::shared_ptr<const SoundBuffer> Sine(double hz, double seconds, float amplitude = 1.0f)
{
    auto sound = std::make_shared<SoundBuffer>();
    sound->samples.resize(size_t(seconds * kRate));
    for (size_t i = 0; i < sound->samples.size(); ++i) {
        sound->samples[i] = amplitude * float(std::sin(2.0 * std::numbers::pi * hz * double(i) / kRate));
    }
    return sound;
}

// Runs frames of a fixed length and returns everything the mixer rendered, in one interleaved stream.
inline std::vector<float> MixSeconds(Mixer& mixer, double seconds, float frameSeconds = 1.0f / 60.0f)
{
    std::vector<float> all;
    const int64_t end = mixer.RenderedSamples() + int64_t(seconds * kRate);
    // Only whole frames are rendered, so the result can run past `seconds` by part of a frame. The
    // mixer must not be paused: a paused one renders nothing and the loop would not end.
    while (mixer.RenderedSamples() < end) {
        const std::span<const float> block = mixer.MixFrame(frameSeconds);
        all.insert(all.end(), block.begin(), block.end());
    }
    return all;
}

}  // namespace bf::audiotest
