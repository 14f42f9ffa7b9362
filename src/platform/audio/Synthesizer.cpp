#include "platform/audio/Synthesizer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/audio/ParamChecks.h"

namespace bf {
namespace {

constexpr double kSampleRate = double(kAudioSampleRateHz);
// Filters and oscillators stay clear of the Nyquist frequency, where both misbehave.
constexpr double kMaxFrequencyHz = 0.45 * kSampleRate;
constexpr double kMinFrequencyHz = 1.0;

// Small, fast and the same on every platform, unlike std::uniform_real_distribution.
class NoiseSource {
public:
    explicit NoiseSource(uint32_t seed) : state(seed * 2654435761u + 0x9e3779b9u)
    {
        if (state == 0) {
            state = 0x6d2b79f5u;  // xorshift never leaves zero
        }
    }
    // Uniform in [-1, 1).
    float Next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return float(int32_t(state)) * (1.0f / 2147483648.0f);
    }

private:
    uint32_t state;
};

// Softens the jump of a saw or square wave where it wraps, removing most of the aliasing that a naive
// jump folds back into the audible range (polynomial band-limited step).
double PolyBlep(double phase, double increment)
{
    if (phase < increment) {
        const double t = phase / increment;
        return t + t - t * t - 1.0;
    }
    if (phase > 1.0 - increment) {
        const double t = (phase - 1.0) / increment;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

double Wrap(double phase) { return phase - std::floor(phase); }

// A state-variable filter in its trapezoidal (topology-preserving) form: stable however fast the cutoff
// sweeps, which the simpler Chamberlin form is not near the top of the range.
class SweptFilter {
public:
    explicit SweptFilter(const SoundFilter& params) : type(params.type), damping(1.0 / params.resonance) {}

    void SetCutoff(double hz)
    {
        const double g = std::tan(std::numbers::pi * std::clamp(hz, kMinFrequencyHz, kMaxFrequencyHz) / kSampleRate);
        a1 = 1.0 / (1.0 + g * (g + damping));
        a2 = g * a1;
        a3 = g * a2;
    }

    double Process(double in)
    {
        const double v3 = in - ic2;
        const double v1 = a1 * ic1 + a2 * v3;
        const double v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2.0 * v1 - ic1;
        ic2 = 2.0 * v2 - ic2;
        switch (type) {
            case FilterType::LowPass: return v2;
            case FilterType::HighPass: return in - damping * v1 - v2;
            case FilterType::BandPass: return damping * v1;  // unity gain at the centre
            case FilterType::None: break;
        }
        return in;
    }

private:
    FilterType type;
    double damping;
    double a1 = 0.0, a2 = 0.0, a3 = 0.0;
    double ic1 = 0.0, ic2 = 0.0;
};

// Per-sample factor of an exponential sweep that goes from `from` to `to` in `samples` steps.
double SweepFactor(double from, double to, int64_t samples)
{
    return samples > 1 ? std::pow(to / from, 1.0 / double(samples - 1)) : 1.0;
}

uint32_t LayerSeed(uint32_t soundSeed, size_t layerIndex)
{
    return soundSeed ^ (uint32_t(layerIndex + 1) * 0x85ebca6bu);
}

// Adds one layer's samples into `out` from `startSample` on, growing it as needed.
void RenderLayer(const SoundLayer& layer, uint32_t seed, float gain, int64_t startSample, std::vector<float>& out)
{
    // Float seconds are a hair off: 0.3f is 14400.0006 samples. Without the hundredth of a sample of
    // slack, every round duration would grow a stray sample.
    const int64_t count = int64_t(std::ceil(double(layer.envelope.DurationSeconds()) * kSampleRate - 0.01));
    if (count <= 0 || startSample < 0) {
        return;
    }
    if (int64_t(out.size()) < startSample + count) {
        out.resize(size_t(startSample + count), 0.0f);
    }

    NoiseSource noise(seed);
    double brown = 0.0;
    double phase = 0.0;
    double frequency = std::clamp(double(layer.frequencyHz), kMinFrequencyHz, kMaxFrequencyHz);
    const double frequencyStep =
        SweepFactor(frequency, std::clamp(double(layer.frequencyEndHz), kMinFrequencyHz, kMaxFrequencyHz), count);

    SweptFilter filter(layer.filter);
    const bool filtered = layer.filter.type != FilterType::None;
    double cutoff = std::clamp(double(layer.filter.cutoffHz), kMinFrequencyHz, kMaxFrequencyHz);
    const double cutoffStep =
        SweepFactor(cutoff, std::clamp(double(layer.filter.cutoffEndHz), kMinFrequencyHz, kMaxFrequencyHz), count);
    const bool cutoffSweeps = cutoffStep != 1.0;
    filter.SetCutoff(cutoff);

    const double duty = layer.duty;
    float* dest = out.data() + startSample;
    for (int64_t i = 0; i < count; ++i) {
        const double increment = frequency / kSampleRate;
        double value = 0.0;
        switch (layer.waveform) {
            case Waveform::Sine: value = std::sin(2.0 * std::numbers::pi * phase); break;
            case Waveform::Triangle: value = 1.0 - 4.0 * std::abs(Wrap(phase + 0.25) - 0.5); break;
            case Waveform::Saw: {
                // Shifted half a cycle so that it starts at zero, not on its jump.
                const double p = Wrap(phase + 0.5);
                value = 2.0 * p - 1.0 - PolyBlep(p, increment);
                break;
            }
            case Waveform::Square: {
                value = phase < duty ? 1.0 : -1.0;
                value += PolyBlep(phase, increment) - PolyBlep(Wrap(phase + 1.0 - duty), increment);
                value -= 2.0 * duty - 1.0;  // a narrow pulse carries a DC offset that would thump
                break;
            }
            case Waveform::Noise: value = noise.Next(); break;
            case Waveform::BrownNoise:
                // Leaky integration of white noise: the leak keeps it from wandering off to a DC offset.
                brown = 0.998 * brown + 0.04 * noise.Next();
                value = brown;
                break;
        }
        phase = Wrap(phase + increment);
        frequency *= frequencyStep;

        if (filtered) {
            if (cutoffSweeps) {
                filter.SetCutoff(cutoff);
                cutoff *= cutoffStep;
            }
            value = filter.Process(value);
        }
        const float level = layer.envelope.LevelAt(float(double(i) / kSampleRate));
        dest[i] += float(value) * level * gain;
    }
}

}  // namespace

SoundBuffer Synthesizer::Render(const SoundParams& params) { return RenderTransposed(params, 1.0f); }

SoundBuffer Synthesizer::RenderTransposed(const SoundParams& authored, float frequencyRatio)
{
    SoundParams params = authored;
    ClampParams(params);
    SoundBuffer sound;
    for (size_t i = 0; i < params.layers.size(); ++i) {
        SoundLayer& layer = params.layers[i];
        layer.frequencyHz *= frequencyRatio;
        layer.frequencyEndHz *= frequencyRatio;
        const int64_t start = int64_t(std::llround(double(layer.delaySeconds) * kSampleRate));
        RenderLayer(layer, LayerSeed(uint32_t(params.seed), i), layer.gain * params.gain, start, sound.samples);
    }
    return sound;
}

}  // namespace bf
