// The scene's sound: sounds by name from the scene file, placed in the frame that asked for them, panned
// by the screen, silenced by the settings and frozen by a pause.
#include <gtest/gtest.h>

#include <cmath>

#include "AudioTestSupport.h"
#include "platform/audio/AudioSystem.h"
#include "platform/log/Log.h"
#include "support/Fixtures.h"

namespace bf {
namespace {
using namespace audiotest;

// A camera at the origin looking down +z, a steady tone, a short click and a loop.
const char* kScene = R"({
  "sounds": {
    "Tone": {"layers": [{"waveform": "Sine", "frequencyHz": 440, "frequencyEndHz": 440,
                         "envelope": {"attackSeconds": 0.002, "decaySeconds": 0, "sustainLevel": 1,
                                      "sustainSeconds": 0.4, "releaseSeconds": 0.05}}]},
    "Click": {"layers": [{"waveform": "Noise", "envelope": {"attackSeconds": 0.001, "decaySeconds": 0.03}}]},
    "Sting": {"sting": true, "layers": [{"frequencyHz": 660, "frequencyEndHz": 660,
                         "envelope": {"decaySeconds": 0.3, "sustainLevel": 0.5, "sustainSeconds": 0.5}}]},
    "Loop": {"tempoBpm": 120, "stepsPerBeat": 2, "stepCount": 4, "tracks": [{"notes": [57], "gain": 0.4,
              "instrument": {"layers": [{"envelope": {"decaySeconds": 0, "sustainLevel": 1, "sustainSeconds": 0.2,
                                                      "releaseSeconds": 0.01}}]}}]}
  },
  "objects": [{"name": "Camera", "components": [{"type": "Camera", "fieldOfView": 60}]}]
})";

// At the 48000 samples a second that the expected numbers below use, one frame is 800 samples for
// each ear.
constexpr float kDt = 1.0f / 60.0f;

// Loads the scene's sounds and gathers the mixed blocks in one long buffer. The buffer is
// interleaved, left then right, so sample n of the left ear is at 2n and its length is twice the
// number of samples.
class AudioSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(content.Built());
        audio = AudioSystem::Of(scene);
        ASSERT_NE(audio, nullptr);
        audio->LoadSounds(content.Sounds());
        // The tests read start samples, rates and audibility from the log of played sounds, so
        // logging has to be on before the first sound.
        audio->SetLogging(true);
    }
    // Runs frames and keeps everything they mixed.
    void Run(int frames)
    {
        for (int i = 0; i < frames; ++i) {
            scene.RunFrame(kDt);
            const auto block = audio->FrameBlock();
            mix.insert(mix.end(), block.begin(), block.end());
        }
    }
    std::span<const float> From(int64_t sample) const
    {
        return std::span<const float>(mix).subspan(size_t(sample) * 2);
    }

    ContentScene content{kScene};
    Scene& scene = content.scene;
    AudioSystem* audio = nullptr;
    std::vector<float> mix;
};

TEST_F(AudioSystemTest, SoundAskedForInAFrameStartsOnThatFramesFirstSample)
{
    Run(7);
    // Halved because each sample has a left and a right value. After seven frames this is the
    // first sample of the block still to be mixed.
    const int64_t frameStart = int64_t(mix.size() / 2);
    ASSERT_FALSE(audio->Play("Tone").IsNone());
    Run(3);
    // Sample for sample the rendered sound from the block's first sample on, in the middle of the field.
    const auto tone = audio->FindSound("Tone");
    // Begins 100 samples early to show silence right up to the start. The factor sqrt(0.5) is each
    // ear's share of a sound in the middle when power is split evenly. Three frames give 2400
    // samples, enough for the 2000 compared.
    for (int64_t i = -100; i < 2000; ++i) {
        const float expected = i < 0 ? 0.0f : tone->samples[size_t(i)] * std::sqrt(0.5f);
        ASSERT_NEAR(mix[size_t(frameStart + i) * 2], expected, 1e-6f) << "sample " << i << " of the tone";
    }
    ASSERT_EQ(audio->Played().size(), 1u);
    EXPECT_EQ(audio->Played()[0].startSample, frameStart) << "the log says where it is";
    EXPECT_EQ(audio->Played()[0].frame, 7u) << "asked for after frame 7";
}

TEST_F(AudioSystemTest, WorldPositionsPanByWhereTheyShowOnScreen)
{
    struct Case {
        glm::vec3 world;
        const char* where;
        int louder;  // 0 left, 1 right, -1 even
    };
    // A point behind the camera has no place on the screen to pan by, so it is expected in the
    // middle, although its x is to the left.
    for (const Case& c : {Case{{-4.0f, 0.0f, 10.0f}, "left of centre", 0}, Case{{4.0f, 0.0f, 10.0f}, "right", 1},
                          Case{{0.0f, 2.0f, 10.0f}, "straight ahead", -1}, Case{{-3.0f, 0.0f, -10.0f}, "behind", -1}}) {
        SCOPED_TRACE(c.where);
        // Each case starts with an empty buffer, so the windows below begin with that case's own
        // tone.
        mix.clear();
        const int64_t start = audio->RenderedSamples();
        audio->PlayAt("Tone", c.world);
        Run(10);
        // The first 4800 samples, a tenth of a second, lie inside the tone's 0.4 s sustain, so
        // both ears are measured while it sounds. The ten frames run hold 8000.
        const auto left = Channel(std::span<const float>(mix).subspan(0, 2 * 4800), 0);
        const auto right = Channel(std::span<const float>(mix).subspan(0, 2 * 4800), 1);
        const double l = Rms(left);
        const double r = Rms(right);
        // Keeps the ratio below from being taken between two near-silent channels.
        ASSERT_GT(l + r, 0.1);
        if (c.louder < 0) {
            EXPECT_NEAR(l, r, 1e-3);
        } else {
            EXPECT_GT(c.louder == 0 ? l / r : r / l, 2.0);
        }
        EXPECT_GE(audio->RenderedSamples(), start);
        Run(30);  // let it end
    }
    EXPECT_NEAR(audio->PanOfScreen({0.0f, 10.0f}), -AudioSystem::kPanWidth, 1e-6f) << "the screen's edge is not one ear";
    // A position far beyond the right edge is held at the edge's pan instead of growing with the
    // distance.
    EXPECT_NEAR(audio->PanOfScreen({5000.0f, 10.0f}), AudioSystem::kPanWidth, 1e-6f) << "off the screen: the edge";
}

TEST_F(AudioSystemTest, EffectsOffAreNotStartedAndMusicOffKeepsItsPlace)
{
    audio->StartMusic("Loop");
    audio->SetMusicOn(false);
    audio->SetEffectsOn(false);
    // A refused effect gives no voice handle but is still logged, marked as not audible. The music
    // start leaves no entry in that log, hence the single one expected below.
    EXPECT_TRUE(audio->Play("Tone").IsNone());
    Run(30);
    EXPECT_EQ(Peak(mix), 0.0f) << "both off: silence";
    ASSERT_EQ(audio->Played().size(), 1u);
    EXPECT_FALSE(audio->Played()[0].audible);
    // Muted music keeps its voice and goes on advancing, which is what lets it come back in the
    // right place.
    EXPECT_EQ(audio->GetMixer().ActiveVoiceCount(), 1) << "only the silent loop, going on";

    // Back on, the loop is where it would have been: the same samples as a loop never muted.
    audio->SetMusicOn(true);
    mix.clear();
    Run(30);
    const auto loop = audio->FindSound("Loop");
    // Ten samples before the end of what was rendered. In the interleaved buffer the same moment
    // is twenty values from the end, in the left ear. The loop began at sample 0, so the remainder
    // by its length is its position.
    const int64_t at = audio->RenderedSamples() - 10;
    const float expected = loop->samples[size_t(at % loop->SampleCount())] * std::sqrt(0.5f);
    EXPECT_NEAR(mix[mix.size() - 20], expected, 1e-5f);
    audio->StartMusic("Loop");
    EXPECT_EQ(audio->GetMixer().ActiveVoiceCount(), 1) << "asking again for the playing loop changes nothing";
}

TEST_F(AudioSystemTest, UnheardRendersAndMixesNothingButStillLogsWhatWasAskedFor)
{
    // Unlike the settings, which keep a silent loop running, this stops rendering altogether: no
    // voice is kept and the sample count does not move.
    audio->SetHeard(false);
    audio->StartMusic("Loop");
    EXPECT_TRUE(audio->Play("Tone").IsNone());
    Run(30);
    EXPECT_TRUE(mix.empty()) << "no blocks: nothing takes them";
    EXPECT_EQ(audio->RenderedSamples(), 0);
    EXPECT_EQ(audio->GetMixer().ActiveVoiceCount(), 0);
    EXPECT_EQ(audio->LoadSeconds(), 0.0) << "no sound was rendered";
    ASSERT_EQ(audio->Played().size(), 1u);
    EXPECT_FALSE(audio->Played()[0].audible);
}

TEST_F(AudioSystemTest, PauseMixesNothingRefusesNewSoundsAndResumesOnTheNextSample)
{
    audio->Play("Tone", {.gain = 0.5f});
    // A tenth of a second, well inside the sustain, so the pause cuts into the tone at its full
    // level and a jump would show.
    Run(6);
    const size_t before = mix.size();
    // The left ear's last sample before the pause; the one before the end is the right ear's.
    const float last = mix[before - 2];
    scene.Pause();
    // The frame right after the pause is run through the buffer too, so the size check below
    // covers it.
    Run(1);
    for (int i = 0; i < 50; ++i) {
        EXPECT_TRUE(audio->Play("Click").IsNone()) << "a frozen world makes no noise";
        Run(1);
        ASSERT_TRUE(audio->FrameBlock().empty()) << "no samples while paused";
    }
    EXPECT_EQ(mix.size(), before);
    scene.Resume();
    Run(1);
    ASSERT_GT(mix.size(), before);
    // A 440 Hz sine moves by at most 2*pi*440/48000 of its amplitude from one sample to the next.
    EXPECT_LT(std::abs(mix[before] - last), 0.5f * std::sqrt(0.5f) * 0.06f) << "carries straight on";
    EXPECT_EQ(audio->GetMixer().ActiveVoiceCount(), 1) << "the tone, and no click from the pause";
}

TEST_F(AudioSystemTest, RunRisesStepByStepSpacedOutAndStartsAgainAfterAGap)
{
    // Two semitones a step and at most three steps up: the five sounds rise by 0, 2, 4, 6 and 6
    // semitones, rates of about 1, 1.12, 1.26, 1.41 and 1.41.
    const SoundRun run{.stepSemitones = 2.0f, .maxSteps = 3, .spacingSeconds = 0.05f, .gapSeconds = 0.3f};
    Run(1);
    for (int i = 0; i < 5; ++i) {
        audio->PlayInRun("Click", run, {270.0f, 900.0f});  // five in one frame
    }
    // One second. The run's last sound is due 0.2 s in, so the silence after it is well over the
    // 0.3 s gap.
    Run(60);
    audio->PlayInRun("Click", run, {270.0f, 900.0f});  // a second later: a new run
    const std::vector<PlayedSound>& p = audio->Played();
    ASSERT_EQ(p.size(), 6u);
    for (size_t i = 0; i < 5; ++i) {
        // 0.05 s at 48000 samples a second is 2400, so the fifth sound starts 9600 samples after
        // the first, although they were asked for together.
        EXPECT_EQ(p[i].startSample - p[0].startSample, int64_t(i) * 2400) << "one every 50 ms";
        EXPECT_NEAR(p[i].rate, std::exp2(2.0f * float(std::min<size_t>(i, 3)) / 12.0f), 1e-5f) << "sound " << i;
    }
    EXPECT_EQ(p[5].rate, 1.0f) << "after the gap the run starts from the bottom";
}

TEST_F(AudioSystemTest, RunLeavesOutWhatWouldWaitTooLong)
{
    // Sounds asked for at once queue 0.1 s apart. The fourth waits 0.3 s and is kept; the fifth
    // would wait 0.4 s, over the 0.35 s limit, and is left out.
    const SoundRun run{.spacingSeconds = 0.1f, .maxWaitSeconds = 0.35f};
    for (int i = 0; i < 10; ++i) {
        audio->PlayInRun("Click", run, {270.0f, 900.0f});  // a hundred coins at once, in small
    }
    const std::vector<PlayedSound>& p = audio->Played();
    // The ones left out are logged as well, as not audible.
    ASSERT_EQ(p.size(), 10u);
    for (size_t i = 0; i < p.size(); ++i) {
        EXPECT_EQ(p[i].audible, i < 4) << "sound " << i << " would start " << 0.1 * double(i) << " s late";
    }
}

TEST_F(AudioSystemTest, StingDucksTheMusicUntilItEnds)
{
    audio->StartMusic("Loop");
    Run(10);
    audio->Play("Sting");
    // A third of a second in, the sting is still sounding and the music is held below half.
    Run(20);
    EXPECT_LT(audio->GetMixer().MusicDuckLevel(), 0.5f);
    // Two more seconds go well past the sting's 0.3 s decay and 0.5 s sustain. The level has to be
    // back at exactly 1, not just close to it.
    Run(120);
    EXPECT_EQ(audio->GetMixer().MusicDuckLevel(), 1.0f);
}

TEST_F(AudioSystemTest, UnknownSoundIsSilentAndSaidOnce)
{
    // Lines from earlier tests would otherwise be counted too.
    Log::ClearLines();
    EXPECT_TRUE(audio->Play("Nope").IsNone());
    EXPECT_TRUE(audio->PlayAt("Nope", {0, 0, 5}).IsNone());
    // The third request for the same missing name, each by a different call; together they may
    // write one line only.
    audio->StartMusic("Nope");
    size_t said = 0;
    for (const std::string& line : Log::Lines()) {
        said += line.find("no sound named \"Nope\"") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(said, 1u);
    EXPECT_TRUE(audio->Play("Loop").IsNone()) << "a music loop is not an effect";
}

}  // namespace
}  // namespace bf
