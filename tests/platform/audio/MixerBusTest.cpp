// Buses: gain, mute, ducking under stings, and the voices' own gain and pan.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "AudioTestSupport.h"

namespace bf {
namespace {
using namespace audiotest;

constexpr float kFrame = 1.0f / 60.0f;
// The cast drops any fraction of a sample; the extra one makes sure this index lies past the end
// of the ramp.
constexpr size_t kBusRampSamples = size_t(Mixer::kBusRampSeconds * kRate) + 1;

// Largest jump between neighbouring samples, the measure of a click: a sudden cut shows as one big
// step, a ramp as many small ones. Pass a single channel, because in interleaved data the
// neighbours are left and right. Fewer than two samples give 0.
float MaxStep(std::span<const float> mono)
{
    float step = 0.0f;
    for (size_t i = 1; i < mono.size(); ++i) {
        step = std::max(step, std::abs(mono[i] - mono[i - 1]));
    }
    return step;
}

// The two buses are panned hard to opposite sides, so each output channel carries one bus alone
// and can be judged on its own.
TEST(MixerBus, MutedBusIsSilentWhileTheOtherPlays)
{
    struct Row {
        AudioBus muted;
        int silentChannel;   // the muted bus's sound is panned to this side, the other bus's to the other
    };
    for (const Row row : {Row{AudioBus::Effects, 0}, Row{AudioBus::Music, 1}}) {
        SCOPED_TRACE(row.muted == AudioBus::Effects ? "effects off" : "music off");
        Mixer mixer;
        const AudioBus other = row.muted == AudioBus::Effects ? AudioBus::Music : AudioBus::Effects;
        const float mutedPan = row.silentChannel == 0 ? -1.0f : 1.0f;
        mixer.Play(Constant(0.5f, 10.0), {.bus = row.muted, .pan = mutedPan, .loop = row.muted == AudioBus::Music});
        mixer.Play(Constant(0.5f, 10.0), {.bus = other, .pan = -mutedPan, .loop = other == AudioBus::Music});
        // The bus has to be sounding already when it is muted, otherwise there would be no ramp to
        // look at.
        MixSeconds(mixer, 0.1);
        mixer.SetBusMuted(row.muted, true);
        const std::vector<float> out = MixSeconds(mixer, 0.5);
        const std::vector<float> silent = Channel(out, row.silentChannel);
        const std::vector<float> heard = Channel(out, 1 - row.silentChannel);
        // A straight ramp from 0.5 to 0 moves 0.5 / kBusRampSamples a sample; the factor 1.5 is
        // the tolerance. A hard cut would be a step of 0.5.
        EXPECT_LT(MaxStep(silent), 1.5f * 0.5f / float(kBusRampSamples)) << "goes off along a ramp, not a click";
        EXPECT_LT(Peak(std::span(silent).subspan(kBusRampSamples)), 1e-9f) << "and then plays nothing at all";
        EXPECT_NEAR(Peak(heard), 0.5f, 1e-6f);
        EXPECT_NEAR(Rms(heard), 0.5f, 1e-6f) << "the other bus plays on, untouched";
    }
}

// Both call orders must give the same silence, because the mute is in place before the first block
// is rendered either way.
TEST(MixerBus, BusMutedBeforeItsFirstSoundNeverSoundsAtAll)
{
    // Music stored off, started in the same frame it is muted in: not one sample of it may be heard.
    for (const bool playFirst : {false, true}) {
        SCOPED_TRACE(playFirst ? "played, then muted, before the block" : "muted, then played");
        Mixer mixer;
        if (!playFirst) {
            mixer.SetBusMuted(AudioBus::Music, true);
        }
        mixer.Play(Constant(0.5f, 10.0), {.bus = AudioBus::Music, .loop = true});
        if (playFirst) {
            mixer.SetBusMuted(AudioBus::Music, true);
        }
        // Compared exactly with zero: a ramp down from full gain would leave audible samples at
        // the start of the first block.
        EXPECT_EQ(Peak(MixSeconds(mixer, 0.2)), 0.0f);
        mixer.SetBusMuted(AudioBus::Music, false);
        const std::vector<float> back = MixSeconds(mixer, 0.1);
        EXPECT_LT(MaxStep(Channel(back, 0)), 1.5f * 0.5f / float(kBusRampSamples)) << "comes in along the ramp";
    }
}

// A muted loop keeps moving through its sound. The sound is a rising ramp, so the value of an
// output sample tells which position it was read from.
TEST(MixerBus, UnmutedLoopResumesWhereItIsNowNotWhereItWentOff)
{
    auto ramp = std::make_shared<SoundBuffer>();
    for (int i = 0; i < 4 * 48000; ++i) {
        ramp->samples.push_back(float(i) / float(4 * 48000));
    }
    Mixer mixer;
    mixer.Play(ramp, {.bus = AudioBus::Music, .pan = -1.0f, .loop = true});
    // Half-second frames make each stretch a whole number of blocks, so the times add up without
    // overshoot: 0.5 s heard plus 1.0 s muted is 1.5 s.
    MixSeconds(mixer, 0.5, 0.5f);
    mixer.SetBusMuted(AudioBus::Music, true);
    MixSeconds(mixer, 1.0, 0.5f);
    mixer.SetBusMuted(AudioBus::Music, false);
    const std::vector<float> out = MixSeconds(mixer, 0.5, 0.5f);
    // 1.5 s into the 4 s ramp, reached after the un-mute's ramp.
    const size_t at = kBusRampSamples;
    // The expected value is a little over 1.5 / 4 = 0.375. A loop that had stood still while muted
    // would give about 0.5 / 4 = 0.125.
    EXPECT_NEAR(out[2 * at], (1.5f + float(at) / 48000.0f) / 4.0f, 1e-4f);
}

TEST(MixerBus, BusAndVoiceGainsMultiply)
{
    Mixer mixer;
    mixer.SetBusGain(AudioBus::Effects, 0.5f);
    const VoiceId voice = mixer.Play(Constant(0.8f, 1.0), {.gain = 0.5f, .pan = -1.0f});
    std::vector<float> out = MixSeconds(mixer, 0.1);
    // Left sample 1000: 0.8 from the sound, 0.5 from the voice and 0.5 from the bus make 0.2. Hard
    // left pan adds no loss of its own.
    EXPECT_NEAR(out[2 * 1000], 0.8f * 0.5f * 0.5f, 1e-6f);
    EXPECT_NEAR(out[2 * 1000 + 1], 0.0f, 1e-6f);

    mixer.SetVoiceGain(voice, 1.0f);
    out = MixSeconds(mixer, 0.1);
    // The level goes from 0.2 to 0.4, so this bound asks for the change to be spread over more
    // than 200 samples.
    EXPECT_LT(MaxStep(Channel(out, 0)), 0.2f / 200.0f) << "a gain change glides";
    EXPECT_NEAR(out[out.size() - 2], 0.8f * 0.5f, 1e-6f);
}

// Left follows the cosine and right the sine of one angle, so their squares add up to 0.5 * 0.5 =
// 0.25 at each pan. The 7.0 checks that a pan outside -1 to 1 is clamped.
TEST(MixerBus, PanKeepsThePowerConstant)
{
    for (float pan : {-1.0f, -0.5f, 0.0f, 0.3f, 1.0f, 7.0f}) {
        SCOPED_TRACE(pan);
        Mixer mixer;
        mixer.Play(Constant(0.5f, 1.0), {.pan = pan});
        const std::vector<float> out = MixSeconds(mixer, 0.05);
        const float left = out[200], right = out[201];
        EXPECT_NEAR(left * left + right * right, 0.25f, 1e-6f);
        const float clamped = std::clamp(pan, -1.0f, 1.0f);
        // Pan -1 maps to angle 0, 0 to a quarter of pi and 1 to half of pi. In the centre both
        // sides get 0.5 * 0.707, about 0.354.
        const double angle = (clamped + 1) * std::numbers::pi / 4;
        // The power check alone would also pass with left and right swapped; the signed difference
        // fixes which side is which.
        EXPECT_NEAR(right - left, 0.5 * (std::sin(angle) - std::cos(angle)), 1e-6);
    }
}

// The music panned hard left, stings hard right: the left channel is the music's own level.
struct DuckScene {
    Mixer mixer;
    DuckScene() { mixer.Play(Constant(0.5f, 1.0), {.bus = AudioBus::Music, .pan = -1.0f, .loop = true}); }
    // Renders on from where the last call stopped and keeps the left channel, where a sting panned
    // hard right does not show.
    std::vector<float> MusicOver(double seconds) { return Channel(MixSeconds(mixer, seconds, kFrame), 0); }
};

// Follows the music through one whole duck: full level, the way down, the hold and the way back.
// The order of the MusicOver calls matters, since each picks up the gain the last one left.
TEST(MixerBus, MusicDucksSmoothlyUnderAStingAndComesBack)
{
    DuckScene scene;
    const MusicDucking ducking;
    EXPECT_NEAR(scene.MusicOver(0.2).back(), 0.5f, 1e-6f);
    scene.mixer.Play(Constant(0.2f, 1.0), {.pan = 1.0f, .sting = true});
    const std::vector<float> during = scene.MusicOver(1.0);
    // A straight fall moves at most 0.5 / (downSeconds * kRate) a sample, even if it went all the
    // way to silence. The factor 2 is the tolerance.
    EXPECT_LT(MaxStep(during), 0.5f * 2.0f / float(ducking.downSeconds * kRate)) << "no step in the music's level";
    EXPECT_LT(during[10], 0.5f) << "ducking starts with the sting's first block";
    EXPECT_NEAR(during[size_t((ducking.downSeconds + 0.01) * kRate)], 0.5f * ducking.duckedGain, 1e-4f);
    // At 0.95 s the one-second sting is still sounding, so the music must not have started to
    // rise.
    EXPECT_NEAR(during[size_t(0.95 * kRate)], 0.5f * ducking.duckedGain, 1e-4f) << "held while the sting plays";
    const std::vector<float> after = scene.MusicOver(ducking.upSeconds + 0.2);
    EXPECT_LT(MaxStep(after), 0.5f * 2.0f / float(ducking.upSeconds * kRate));
    EXPECT_NEAR(after.back(), 0.5f, 1e-6f) << "back to full once the sting has ended";
}

// A sting must both be flagged as one and be heard: with its bus muted there is nothing to make
// room for, and the music stays at 0.5.
TEST(MixerBus, OnlyAnAudibleStingDucks)
{
    struct Row {
        const char* name;
        bool sting;
        bool effectsMuted;
        bool ducks;
    };
    for (const Row& row : {Row{"sting", true, false, true}, Row{"ordinary effect", false, false, false},
                           Row{"sting with effects off", true, true, false}}) {
        SCOPED_TRACE(row.name);
        DuckScene scene;
        scene.mixer.SetBusMuted(AudioBus::Effects, row.effectsMuted);
        scene.mixer.Play(Constant(0.2f, 1.0), {.pan = 1.0f, .sting = row.sting});
        const float level = scene.MusicOver(0.5).back();
        EXPECT_NEAR(level, row.ducks ? 0.5f * MusicDucking{}.duckedGain : 0.5f, 1e-4f);
    }
}

}  // namespace
}  // namespace bf
