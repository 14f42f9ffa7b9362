// Effects rendered from parameters: pitch, sweeps, envelopes, delays, filters and noise.
#include <gtest/gtest.h>

#include <cmath>

#include "AudioTestSupport.h"
#include "platform/audio/Synthesizer.h"

namespace bf {
namespace {
using namespace audiotest;

// A layer held at full level for `seconds`: its steady part is easy to measure.
SoundLayer Held(Waveform waveform, float hz, float seconds)
{
    SoundLayer layer;
    layer.waveform = waveform;
    // Equal start and end frequencies mean no sweep, so a test that wants one overwrites
    // `frequencyEndHz` afterwards.
    layer.frequencyHz = layer.frequencyEndHz = hz;
    // Attack, decay and release are all zero, so the sustain is the whole layer: 0.5 s gives
    // exactly 0.5 * kRate samples, with no ramp to skip when measuring.
    layer.envelope = {.attackSeconds = 0.0f, .decaySeconds = 0.0f, .sustainLevel = 1.0f, .sustainSeconds = seconds,
                      .releaseSeconds = 0.0f};
    return layer;
}

// With the gain at 1 the samples are the layer's own level, which the tests compare with absolute
// figures.
std::vector<float> RenderOne(const SoundLayer& layer, int32_t seed = 1)
{
    return Synthesizer::Render({.gain = 1.0f, .seed = seed, .layers = {layer}}).samples;
}

// The result is a view into `s`, not a copy, so a vector made on the spot may only be used within
// the same expression. The window must lie inside the signal, since `subspan` does not check its
// range.
std::span<const float> Window(const std::vector<float>& s, double fromSeconds, double seconds)
{
    return std::span(s).subspan(size_t(fromSeconds * kRate), size_t(seconds * kRate));
}

// How much of a signal is high-frequency: the first difference's level against the signal's own.
double Brightness(std::span<const float> s)
{
    // For a sine the step between neighbouring samples grows with frequency, and dividing by the
    // signal's own level cancels loudness. Only ratios between two results mean much, and a silent
    // signal would divide by zero.
    std::vector<float> diff;
    for (size_t i = 1; i < s.size(); ++i) {
        diff.push_back(s[i] - s[i - 1]);
    }
    return Rms(diff) / Rms(s);
}

TEST(Synthesizer, WaveformsHaveTheirPitchAndShape)
{
    struct Row {
        Waveform waveform;
        double rms;  // of a full-scale cycle: tells the shapes apart
    };
    for (const Row& row : {Row{Waveform::Sine, 1.0 / std::sqrt(2.0)}, Row{Waveform::Triangle, 1.0 / std::sqrt(3.0)},
                           Row{Waveform::Saw, 1.0 / std::sqrt(3.0)}, Row{Waveform::Square, 1.0}}) {
        SCOPED_TRACE(int(row.waveform));
        const std::vector<float> s = RenderOne(Held(row.waveform, 440.0f, 0.5f));
        ASSERT_EQ(s.size(), size_t(0.5 * kRate));
        EXPECT_NEAR(MeasureFrequency(s), 440.0, 0.5);
        EXPECT_NEAR(Rms(s), row.rms, 0.02);
        EXPECT_LT(std::abs(s[0]), 0.05f) << "starts from zero, not on a jump";
    }
}

TEST(Synthesizer, PitchSweepsExponentially)
{
    // From 200 to 800 Hz over one second is a factor of 4, so the pitch at time t is 200 * 4^t.
    // Each window below is compared with the pitch at its centre: 0.025 s gives about 207 Hz, 0.5
    // s gives 400 and 0.97 s about 767. A linear sweep would already be at 500 half way.
    SoundLayer layer = Held(Waveform::Sine, 200.0f, 1.0f);
    layer.frequencyEndHz = 800.0f;
    const std::vector<float> s = RenderOne(layer);
    EXPECT_NEAR(MeasureFrequency(Window(s, 0.0, 0.05)), 200.0 * std::pow(4.0, 0.025), 3.0);
    EXPECT_NEAR(MeasureFrequency(Window(s, 0.475, 0.05)), 400.0, 4.0) << "half way in time is half way in pitch";
    EXPECT_NEAR(MeasureFrequency(Window(s, 0.945, 0.05)), 800.0 * std::pow(4.0, -0.03), 8.0);
}

TEST(Synthesizer, EnvelopeShapesTheLayer)
{
    // The phases end at 0.01, 0.11, 0.31 and 0.41 s, and the rows below probe those joints, points
    // between them, and times before the start and after the end, where the level is zero.
    const Envelope envelope{.attackSeconds = 0.01f, .decaySeconds = 0.1f, .sustainLevel = 0.5f, .sustainSeconds = 0.2f,
                            .releaseSeconds = 0.1f};
    struct Row {
        float seconds;
        float level;
    };
    for (const Row& row : {Row{-0.1f, 0.0f}, Row{0.0f, 0.0f}, Row{0.005f, 0.5f}, Row{0.01f, 1.0f}, Row{0.11f, 0.5f},
                           Row{0.2f, 0.5f}, Row{0.31f, 0.5f}, Row{0.41f, 0.0f}, Row{1.0f, 0.0f}}) {
        EXPECT_NEAR(envelope.LevelAt(row.seconds), row.level, 1e-3f) << row.seconds << " s";
    }
    // A fifth of the way into the decay: a straight line would be at 0.9.
    EXPECT_LT(envelope.LevelAt(0.03f), 0.75f) << "decay falls fast first, then slowly: exponential";
    EXPECT_GT(envelope.LevelAt(0.03f), 0.6f);

    // The square wave sits at its full level nearly all the time, so its peak over a few samples
    // reads the envelope directly.
    SoundLayer layer = Held(Waveform::Square, 300.0f, 0.0f);
    layer.envelope = envelope;
    const std::vector<float> s = RenderOne(layer);
    // The cast truncates, so the added half rounds to the nearest count and a product a hair under
    // 19680 does not lose a sample.
    EXPECT_EQ(s.size(), size_t(0.41 * kRate + 0.5));
    EXPECT_EQ(s[0], 0.0f);
    // The attack lasts 480 samples, so the first ten may climb no higher than 10/480 of full
    // level.
    EXPECT_LE(Peak(std::span(s).subspan(0, 10)), 10.0f / 480.0f) << "no click in: the attack's ramp and no more";
    EXPECT_LT(Peak(std::span(s).subspan(s.size() - 10)), 0.01f) << "no click out";
    EXPECT_NEAR(Peak(Window(s, 0.2, 0.1)), 0.5f, 0.05f);
}

TEST(Synthesizer, LayersAddUpAtTheirDelays)
{
    // The low layer ends at 0.3 s, and the high one runs from 0.2 to 0.5 s. That leaves a stretch
    // of low alone, an overlap, and then high alone.
    SoundLayer low = Held(Waveform::Sine, 200.0f, 0.3f);
    SoundLayer high = Held(Waveform::Sine, 1000.0f, 0.3f);
    high.delaySeconds = 0.2f;
    high.gain = 0.5f;
    const SoundBuffer both = Synthesizer::Render({.gain = 0.8f, .layers = {low, high}});
    const std::vector<float> lowAlone = RenderOne(low);
    ASSERT_EQ(both.samples.size(), size_t(0.5 * kRate)) << "as long as the latest-ending layer";
    for (size_t i = 0; i < size_t(0.2 * kRate); ++i) {
        ASSERT_NEAR(both.samples[i], 0.8f * lowAlone[i], 1e-6f) << "only the first layer before the delay, " << i;
    }
    // From 0.32 to 0.47 s only the high layer is left, so its pitch and level can be measured
    // without the low one mixed in. The effect's gain and the layer's multiply: 0.8 * 0.5 = 0.4.
    EXPECT_NEAR(MeasureFrequency(Window(both.samples, 0.32, 0.15)), 1000.0, 2.0);
    EXPECT_NEAR(Peak(Window(both.samples, 0.32, 0.15)), 0.8f * 0.5f, 0.01f);
}

TEST(Synthesizer, SquareDutySetsTheHighShare)
{
    for (float duty : {0.1f, 0.25f, 0.5f, 0.8f}) {
        SCOPED_TRACE(duty);
        SoundLayer layer = Held(Waveform::Square, 100.0f, 0.5f);
        layer.duty = duty;
        const std::vector<float> s = RenderOne(layer);
        double mean = 0.0;
        size_t high = 0;
        for (float v : s) {
            mean += v;
            high += v > 0.0f ? 1 : 0;
        }
        // At 100 Hz a cycle is 480 samples, so half a second holds 50 whole cycles and the share
        // of positive samples is the duty itself.
        EXPECT_NEAR(double(high) / double(s.size()), duty, 0.01);
        // A square swinging evenly between +1 and -1 at duty 0.1 would average 2 * 0.1 - 1 = -0.8,
        // so a zero mean needs levels that shift with the duty.
        EXPECT_NEAR(mean / double(s.size()), 0.0, 0.01) << "no DC offset to thump";
    }
}

TEST(Synthesizer, FiltersPassAndStopWhereTheySay)
{
    struct Row {
        const char* name;
        FilterType type;
        float resonance;
        float toneHz;   // a sine through a filter at 1 kHz
        double minGain;
        double maxGain;
    };
    // The stop rows are a decade from the cutoff, where a first-order slope would still let
    // through nearly a tenth, so the 0.02 limits demand a steeper one. Resonance lifts the
    // low-pass to about its own value at the cutoff, 8 giving a gain near 8, while the band-pass
    // stays at 1 in its centre.
    const Row rows[] = {
        {"low-pass keeps the low", FilterType::LowPass, 0.707f, 100.0f, 0.98, 1.02},
        {"low-pass stops the high", FilterType::LowPass, 0.707f, 10000.0f, 0.0, 0.02},
        {"high-pass keeps the high", FilterType::HighPass, 0.707f, 10000.0f, 0.97, 1.02},
        {"high-pass stops the low", FilterType::HighPass, 0.707f, 100.0f, 0.0, 0.02},
        {"band-pass keeps its centre", FilterType::BandPass, 4.0f, 1000.0f, 0.97, 1.03},
        {"band-pass stops below", FilterType::BandPass, 4.0f, 100.0f, 0.0, 0.04},
        {"band-pass stops above", FilterType::BandPass, 4.0f, 10000.0f, 0.0, 0.04},
        {"resonance rings at the cutoff", FilterType::LowPass, 8.0f, 1000.0f, 7.0, 9.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SoundLayer layer = Held(Waveform::Sine, row.toneHz, 1.0f);
        layer.filter = {.type = row.type, .cutoffHz = 1000.0f, .cutoffEndHz = 1000.0f, .resonance = row.resonance};
        // A full-scale sine has an RMS of sqrt(0.5), so the quotient is the filter's gain.
        // Starting half a second in leaves out the filter's settling.
        const double gain = Rms(Window(RenderOne(layer), 0.5, 0.4)) / std::sqrt(0.5);
        EXPECT_GE(gain, row.minGain);
        EXPECT_LE(gain, row.maxGain);
    }
}

TEST(Synthesizer, CutoffSweepOpensTheSound)
{
    // Noise has energy across the spectrum, so its brightness follows the cutoff, which a single
    // tone could not show.
    SoundLayer layer = Held(Waveform::Noise, 440.0f, 1.0f);
    layer.filter = {.type = FilterType::LowPass, .cutoffHz = 200.0f, .cutoffEndHz = 12000.0f, .resonance = 0.707f};
    const std::vector<float> s = RenderOne(layer);
    EXPECT_GT(Brightness(Window(s, 0.85, 0.15)), 4.0 * Brightness(Window(s, 0.0, 0.15)));
}

TEST(Synthesizer, NoiseIsFixedByItsSeed)
{
    for (Waveform waveform : {Waveform::Noise, Waveform::BrownNoise}) {
        SCOPED_TRACE(int(waveform));
        const SoundLayer layer = Held(waveform, 440.0f, 2.0f);
        // Two seconds give the mean enough samples to settle, and give brown noise, a running sum
        // by nature, time to show any wandering.
        const std::vector<float> a = RenderOne(layer, 11);
        EXPECT_EQ(a, RenderOne(layer, 11)) << "the same seed, the same samples";
        EXPECT_NE(a, RenderOne(layer, 12));
        double mean = 0.0;
        for (float v : a) {
            mean += v;
        }
        EXPECT_LT(std::abs(mean / double(a.size())), 0.05) << "no DC drift";
        // The floor catches noise that is nearly silent and the ceiling noise that runs away;
        // peaks a little over full scale are allowed.
        EXPECT_GT(Rms(a), 0.2);
        EXPECT_LT(Peak(a), 1.5f);
    }
    EXPECT_LT(Brightness(RenderOne(Held(Waveform::BrownNoise, 440.0f, 1.0f))),
              0.2 * Brightness(RenderOne(Held(Waveform::Noise, 440.0f, 1.0f))))
        << "brown noise is the darker";
}

TEST(Synthesizer, WildValuesAreClampedNotObeyed)
{
    // NaN goes into both frequencies. Every ordered comparison with NaN is false, so a plain clamp
    // would hand it straight through.
    SoundLayer layer = Held(Waveform::Saw, std::nanf(""), 1e30f);
    layer.envelope.attackSeconds = -5.0f;
    layer.filter = {.type = FilterType(42), .cutoffHz = -1.0f, .cutoffEndHz = 1e9f, .resonance = 0.0f};
    const std::vector<float> s = RenderOne(layer);
    // The exact length also shows that the negative attack takes nothing off the 30 s.
    EXPECT_EQ(s.size(), size_t(30.0 * kRate)) << "the sustain at its 30 s limit";
    // Each sample is checked because a NaN that gets into a phase or a filter's memory stays there
    // for the rest of the sound.
    for (float v : s) {
        ASSERT_TRUE(std::isfinite(v));
    }
}

}  // namespace
}  // namespace bf
