// When the mixer's blocks start and end, and where in them a sound begins.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "AudioTestSupport.h"

namespace bf {
namespace {
using namespace audiotest;

// One sequence of frame lengths, indexed by frame number modulo its size, so it must not be empty.
struct FramePattern {
    const char* name;
    std::vector<float> frameSeconds;  // repeated as needed
};

// A frame of 1/100000 s is 0.48 of a sample at 48 kHz, so some frames render an empty block while
// the clock still moves on.
const FramePattern kPatterns[] = {
    {"steady60", {1.0f / 60.0f}},
    {"steady144", {1.0f / 144.0f}},
    {"steady300", {1.0f / 300.0f}},
    {"uneven", {1.0f / 60.0f, 1.0f / 30.0f, 0.1f, 1.0f / 300.0f, 1.0f / 7.0f, 0.0123f}},
    {"shorterThanASample", {1.0f / 100000.0f, 1.0f / 60.0f, 1.0f / 100000.0f, 1.0f / 100000.0f}},
};

// Keeps its own clock beside the mixer's and predicts the first sounding sample from it, for
// requests made at different points of each pattern.
TEST(MixerTiming, SoundStartsOnTheFirstSampleOfTheFrameThatAskedForIt)
{
    const auto tone = Constant(0.5f, 1.0);
    for (const FramePattern& pattern : kPatterns) {
        for (int askFrame : {0, 1, 5, 17}) {
            SCOPED_TRACE(std::string(pattern.name) + ", asked in frame " + std::to_string(askFrame));
            Mixer mixer;
            std::vector<float> all;
            double clock = 0.0;
            int64_t blockStart = -1;
            // Runs two frames past the request, because the asking frame may be shorter than a
            // sample and render nothing itself.
            for (int frame = 0; frame <= askFrame + 2; ++frame) {
                const float dt = pattern.frameSeconds[size_t(frame) % pattern.frameSeconds.size()];
                if (frame == askFrame) {
                    ASSERT_FALSE(mixer.Play(tone).IsNone());
                    // Taken before `clock` grows by this frame, so it is the start of the block
                    // about to be rendered. At a steady 60 frames a second, a request in frame 5
                    // gives 5 / 60 * 48000 = 4000.
                    blockStart = int64_t(std::floor(clock * kRate));
                }
                clock += dt;
                const auto block = mixer.MixFrame(dt);
                all.insert(all.end(), block.begin(), block.end());
            }
            ASSERT_EQ(FirstSounding(all), blockStart) << "neither a frame late nor early";
            EXPECT_NEAR(all[size_t(blockStart) * 2], 0.5f * std::sqrt(0.5f), 1e-6f)
                << "at full level from its first sample";
        }
    }
}

// A block's length is the difference of two floored clock positions, not a rounded frame length.
// Frames of 0.0123 s are 590.4 samples each and so come out as 590 or 591, with the remainder
// carried forward.
TEST(MixerTiming, BlocksAreTheSamplesBetweenTheFramesBoundsOnTheClock)
{
    for (const FramePattern& pattern : kPatterns) {
        SCOPED_TRACE(pattern.name);
        Mixer mixer;
        const auto tone = Constant(0.25f, 100.0);
        mixer.Play(tone);  // blocks with a voice in them take the full path, not the silent one
        double clock = 0.0;
        for (int frame = 0; frame < 2000; ++frame) {
            const float dt = pattern.frameSeconds[size_t(frame) % pattern.frameSeconds.size()];
            const auto before = int64_t(std::floor(clock * kRate));
            clock += dt;
            const auto after = int64_t(std::floor(clock * kRate));
            const auto block = mixer.MixFrame(dt);
            // Two floats for each sample, one a side.
            ASSERT_EQ(int64_t(block.size()), 2 * (after - before)) << "frame " << frame;
        }
        EXPECT_EQ(mixer.RenderedSamples(), int64_t(std::floor(clock * kRate)));
    }
}

// Rounding every frame by itself would lose part of a sample each time, and an hour here has
// roughly half a million frames. The total may only differ by the rounding at its very end.
TEST(MixerTiming, AnHourOfUnevenFramesDoesNotDrift)
{
    Mixer mixer;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> jitter(-0.002f, 0.002f);
    long double exactSeconds = 0.0L;  // the frames' true sum, far finer than the sample grid
    int64_t total = 0;
    while (exactSeconds < 3600.0L) {
        const float dt = 1.0f / 144.0f + jitter(random);
        exactSeconds += dt;
        total += int64_t(mixer.MixFrame(dt).size()) / 2;
    }
    const auto expected = int64_t(std::floor(exactSeconds * 48000.0L));
    // One sample of slack, since two sums of different precision can land on either side of a
    // sample boundary.
    EXPECT_LE(std::llabs(total - expected), 1)
        << "rendered " << total << " samples for " << double(exactSeconds) << " s";
    EXPECT_EQ(total, mixer.RenderedSamples());
}

TEST(MixerTiming, DelayedSoundStartsOnItsOwnSampleAcrossBlocks)
{
    const auto tone = Constant(0.5f, 0.2);
    // Within the first block, on a block's edge, and several blocks on.
    for (float delay : {0.0f, 0.004f, 1.0f / 60.0f, 0.1f, 0.2537f}) {
        SCOPED_TRACE("delay " + std::to_string(delay));
        Mixer mixer;
        // Moves the clock off zero first, so a delay counted from the mixer's start instead of
        // from the request would fail.
        MixSeconds(mixer, 0.05);
        const int64_t asked = mixer.RenderedSamples();
        ASSERT_FALSE(mixer.Play(tone, {.delaySeconds = delay}).IsNone());
        const std::vector<float> all = MixSeconds(mixer, 0.6);
        // The delay is rounded to the nearest sample: 0.2537 s is 12177.6 samples and becomes
        // 12178. It is relative to `asked`, which is index 0 of `all`.
        const int64_t expected = int64_t(std::llround(double(delay) * kRate));
        EXPECT_EQ(FirstSounding(all), expected) << "block began at sample " << asked;
        // Whole: it lasts its full length after the wait.
        int64_t sounding = 0;
        for (size_t i = 0; i < all.size(); i += 2) {
            sounding += all[i] != 0.0f ? 1 : 0;
        }
        // Catches a wait that eats into the sound: the samples spent waiting must not be taken off
        // its length.
        EXPECT_EQ(sounding, tone->SampleCount());
    }
}

TEST(MixerTiming, WaitingStingDoesNotDuckTheMusicYet)
{
    Mixer mixer;
    mixer.Play(Constant(0.2f, 10.0), {.bus = AudioBus::Music, .loop = true});
    mixer.Play(Constant(0.2f, 0.5), {.sting = true, .delaySeconds = 0.5f});
    // Stops short of the 0.5 s delay; the next stretch ends about 0.2 s into the sting.
    MixSeconds(mixer, 0.4);
    EXPECT_EQ(mixer.MusicDuckLevel(), 1.0f) << "nothing to make room for before the sting sounds";
    MixSeconds(mixer, 0.3);
    EXPECT_LT(mixer.MusicDuckLevel(), 1.0f);
}

// A pause must freeze both the clock and the voices, so that the sound goes on after it as if no
// time had passed.
TEST(MixerTiming, PauseRendersNothingAndLosesNoPosition)
{
    // A ramp: each sample's value says how far into the sound it is.
    auto ramp = std::make_shared<SoundBuffer>();
    for (int i = 0; i < 48000; ++i) {
        ramp->samples.push_back(float(i) / 48000.0f);
    }
    Mixer mixer;
    mixer.Play(ramp, {.pan = -1.0f});
    const std::vector<float> before = MixSeconds(mixer, 0.25);
    const double clockAtPause = mixer.ClockSeconds();
    mixer.SetPaused(true);
    for (int i = 0; i < 100; ++i) {
        EXPECT_TRUE(mixer.MixFrame(1.0f / 60.0f).empty());
    }
    EXPECT_EQ(mixer.ClockSeconds(), clockAtPause);
    mixer.SetPaused(false);
    const auto after = mixer.MixFrame(1.0f / 60.0f);
    ASSERT_FALSE(after.empty());
    const float lastBefore = before[before.size() - 2];
    // One step of the ramp is 1 / 48000, about 0.00002. The tolerance is far smaller, so a
    // repeated or skipped sample fails.
    EXPECT_NEAR(after[0] - lastBefore, 1.0f / 48000.0f, 1e-6f) << "carries on with the very next sample";
}

}  // namespace
}  // namespace bf
