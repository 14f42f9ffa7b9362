// Voices: stealing when all are busy, rate, stopping without a click, loops without a seam.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "AudioTestSupport.h"

namespace bf {
namespace {
using namespace audiotest;

constexpr float kFrame = 1.0f / 60.0f;

// The choice goes by time left, not by slot or age. After 0.2 s, voice 5 has about 0.7 s to go,
// while the next shortest, voice 0, has about 1.8 s.
TEST(MixerVoice, AFullMixerStealsTheOneShotNearestItsEnd)
{
    Mixer mixer;
    std::vector<VoiceId> voices;
    for (int i = 0; i < Mixer::kVoiceCount; ++i) {
        // Lengths 2.0 s, 2.1 s, ...; the 0.9 s one (index 5) has the least left.
        const double seconds = i == 5 ? 0.9 : 2.0 + 0.1 * i;
        voices.push_back(mixer.Play(Constant(0.01f, seconds)));
        ASSERT_FALSE(voices.back().IsNone());
    }
    MixSeconds(mixer, 0.2);
    ASSERT_EQ(mixer.ActiveVoiceCount(), Mixer::kVoiceCount);

    const VoiceId newcomer = mixer.Play(Constant(0.01f, 1.0));
    ASSERT_FALSE(newcomer.IsNone());
    EXPECT_FALSE(mixer.IsPlaying(voices[5]));
    // Old and new handles share an index, so the index alone cannot tell them apart.
    EXPECT_EQ(newcomer.index, voices[5].index) << "its slot";
    for (int i = 0; i < Mixer::kVoiceCount; ++i) {
        if (i != 5) {
            EXPECT_TRUE(mixer.IsPlaying(voices[size_t(i)])) << i;
        }
    }
    mixer.Stop(voices[5]);  // a stale handle: must not stop the newcomer in the same slot
    EXPECT_TRUE(mixer.IsPlaying(newcomer));
}

// With no ordinary one-shot to give up, Play refuses the newcomer and returns a none handle. The
// rows count on 32 voices: the first two fill the mixer with protected ones, the third leaves one
// slot for a one-shot.
TEST(MixerVoice, LoopsAndStingsAreNeverStolen)
{
    struct Row {
        const char* name;
        int loops;
        int stings;
        bool refused;
    };
    for (const Row& row : {Row{"31 loops and a sting", 31, 1, true}, Row{"all loops", 32, 0, true},
                           Row{"31 loops and a one-shot", 31, 0, false}}) {
        SCOPED_TRACE(row.name);
        Mixer mixer;
        std::vector<VoiceId> kept;
        for (int i = 0; i < row.loops; ++i) {
            kept.push_back(mixer.Play(Constant(0.01f, 1.0), {.bus = AudioBus::Music, .loop = true}));
        }
        for (int i = 0; i < row.stings; ++i) {
            kept.push_back(mixer.Play(Constant(0.01f, 1.0), {.sting = true}));
        }
        VoiceId oneShot;
        if (row.loops + row.stings < Mixer::kVoiceCount) {
            oneShot = mixer.Play(Constant(0.01f, 5.0));
        }
        const VoiceId newcomer = mixer.Play(Constant(0.01f, 1.0));
        EXPECT_EQ(newcomer.IsNone(), row.refused);
        for (const VoiceId& id : kept) {
            EXPECT_TRUE(mixer.IsPlaying(id));
        }
        // Stays none in the rows that were already full; where a one-shot was added, the newcomer
        // must have taken its place.
        if (!oneShot.IsNone()) {
            EXPECT_FALSE(mixer.IsPlaying(oneShot));
        }
    }
}

TEST(MixerVoice, OneShotsEndAndFreeTheirVoice)
{
    Mixer mixer;
    const VoiceId voice = mixer.Play(Constant(0.5f, 0.1));
    EXPECT_TRUE(mixer.IsPlaying(voice));
    const std::vector<float> out = MixSeconds(mixer, 0.2);
    EXPECT_FALSE(mixer.IsPlaying(voice));
    EXPECT_EQ(mixer.ActiveVoiceCount(), 0);
    // 0.1 s is 4800 samples, so index 4799 is the last that sounds and 4800 the first silent one.
    EXPECT_GT(std::abs(out[2 * 4799]), 0.0f);
    EXPECT_EQ(out[2 * 4800], 0.0f) << "exactly its length, no more";
}

// Rate scales pitch up and length down together: at 1.5 the 440 Hz second becomes 660 Hz and lasts
// 32000 samples. The 2.2 s rendered leave room for the longest case, 2 s at rate 0.5.
TEST(MixerVoice, RateChangesPitchAndLength)
{
    for (float rate : {0.5f, 1.0f, 1.5f, 2.0f}) {
        SCOPED_TRACE(rate);
        Mixer mixer;
        mixer.Play(Sine(440.0, 1.0), {.pan = -1.0f, .rate = rate});
        const std::vector<float> left = Channel(MixSeconds(mixer, 2.2), 0);
        const auto length = int64_t(48000.0 / rate);
        EXPECT_NEAR(MeasureFrequency(std::span(left).subspan(0, size_t(length) - 10)), 440.0 * rate, 0.5);
        // Still sounding close to the end. The 150 samples are more than half a period even at 220
        // Hz (about 109), so a crest must fall inside them.
        EXPECT_GT(Peak(std::span(left).subspan(size_t(length) - 200, 150)), 0.1f);
        EXPECT_EQ(Peak(std::span(left).subspan(size_t(length) + 2)), 0.0f);
    }
}

// Stop takes effect at once for IsPlaying, while the output still carries a short falling tail.
TEST(MixerVoice, StoppingFadesInsteadOfClicking)
{
    Mixer mixer;
    const VoiceId voice = mixer.Play(Constant(0.5f, 5.0), {.pan = -1.0f});
    MixSeconds(mixer, 0.1);
    mixer.Stop(voice);
    EXPECT_FALSE(mixer.IsPlaying(voice));
    const std::vector<float> left = Channel(MixSeconds(mixer, 0.1), 0);
    EXPECT_GT(left[0], 0.45f) << "the cut does not drop straight to silence";
    EXPECT_LT(left[size_t(0.02 * kRate)], 1e-3f) << "but is gone within a few milliseconds";
    for (size_t i = 1; i < left.size(); ++i) {
        // Equal neighbours are allowed, as the silence after the tail is flat.
        ASSERT_LE(left[i], left[i - 1]) << "falls away smoothly";
    }
    EXPECT_EQ(left.back(), 0.0f);
}

// A bad seam shows in one of two ways: a jump makes a step steeper than the sine itself, a gap
// lowers the RMS. At rate 1.37 the loop lasts about 35036.5 output samples, so the wrap does not
// fall on a whole one.
TEST(MixerVoice, LoopJoinsItsEndToItsStart)
{
    // 100 whole cycles of 480 Hz in one second: a seamless loop, played at two rates.
    for (float rate : {1.0f, 1.37f}) {
        SCOPED_TRACE(rate);
        Mixer mixer;
        mixer.Play(Sine(480.0, 1.0, 0.5f), {.bus = AudioBus::Music, .pan = -1.0f, .rate = rate, .loop = true});
        const std::vector<float> left = Channel(MixSeconds(mixer, 2.5, kFrame), 0);
        float largest = 0.0f;
        for (size_t i = 1; i < left.size(); ++i) {
            largest = std::max(largest, std::abs(left[i] - left[i - 1]));
        }
        // The steepest a sine gets, at its zero crossings: 0.5 * 2 * pi * 480 / 48000 is about
        // 0.031 a sample at rate 1.
        const float sineStep = float(0.5 * 2.0 * std::numbers::pi * 480.0 * rate / kRate);
        EXPECT_LT(largest, sineStep * 1.01f) << "no jump where the loop wraps";
        EXPECT_NEAR(Rms(left), 0.5 / std::sqrt(2.0), 0.01) << "no gap either";
    }
}

}  // namespace
}  // namespace bf
