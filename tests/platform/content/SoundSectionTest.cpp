// The scene file's "sounds": effects and music loops read through their own field lists.
#include <gtest/gtest.h>

#include "platform/content/SceneContent.h"
#include "platform/content/SceneSetup.h"

namespace bf {
namespace {

// The keys decide the kind: "layers" makes an effect, "tracks" a music loop. Many fields are left
// out on purpose so that the defaults show, and the names are not in alphabetical order, so that
// sorting shows as well.
const char* kSounds = R"({"sounds": {
  "Tick": {"gain": 0.5, "seed": 3, "layers": [
    {"waveform": "Triangle", "frequencyHz": 1200, "frequencyEndHz": 1500,
     "envelope": {"attackSeconds": 0.002, "decaySeconds": 0.06},
     "filter": {"type": "HighPass", "cutoffHz": 300, "cutoffEndHz": 300}},
    {"waveform": "Noise", "gain": 0.2}]},
  "Win": {"sting": true, "layers": [{"frequencyHz": 523.25}]},
  "Loop": {"tempoBpm": 96, "stepCount": 8, "tracks": [
    {"gain": 0.6, "notes": [60, -1, 67, -1], "instrument": {"layers": [{"waveform": "Square", "duty": 0.25}]}}]}
}})";

TEST(SoundSection, ReadsEffectsAndLoopsWithTheirDefaults)
{
    RegisterPlatformComponents();
    const auto content = SceneContent::Parse("scene.json", kSounds, false);
    ASSERT_TRUE(content) << content.ErrorText();
    const std::vector<SoundDefinition>& sounds = (*content)->Sounds();
    // Written as Tick, Win, Loop, they are read back as Loop, Tick, Win, and the indices below
    // rely on that.
    ASSERT_EQ(sounds.size(), 3u);

    const SoundDefinition& loop = sounds[0];  // names in the file's key order: sorted
    EXPECT_EQ(loop.name, "Loop");
    ASSERT_TRUE(loop.isMusic);
    EXPECT_EQ(loop.music.tempoBpm, 96.0f);
    EXPECT_EQ(loop.music.stepsPerBeat, 4) << "not given: the default";
    ASSERT_EQ(loop.music.tracks.size(), 1u);
    // The -1 entries are kept in place as notes, so the list is as long as the one in the file.
    EXPECT_EQ(loop.music.tracks[0].notes, (std::vector<int32_t>{60, -1, 67, -1}));
    EXPECT_EQ(loop.music.tracks[0].instrument.layers[0].waveform, Waveform::Square);

    const SoundDefinition& tick = sounds[1];
    EXPECT_EQ(tick.name, "Tick");
    EXPECT_FALSE(tick.isMusic);
    EXPECT_FALSE(tick.sting);
    EXPECT_EQ(tick.effect.seed, 3);
    ASSERT_EQ(tick.effect.layers.size(), 2u);
    EXPECT_EQ(tick.effect.layers[0].filter.type, FilterType::HighPass);
    EXPECT_EQ(tick.effect.layers[0].envelope.decaySeconds, 0.06f);
    // Compared with a fresh Envelope instead of a number, so the test still holds if the default
    // changes. The envelope in the file gives attack and decay but no release.
    EXPECT_EQ(tick.effect.layers[0].envelope.releaseSeconds, Envelope{}.releaseSeconds);
    EXPECT_EQ(tick.effect.layers[1].waveform, Waveform::Noise);

    // Index 2 is Win, the one sound that sets "sting"; Tick leaves it out and reads false.
    EXPECT_TRUE(sounds[2].sting);
}

// The JSON here is just the value of "sounds"; the test wraps it into a whole file. As the name
// becomes part of the test's name, it must be unique and made of letters and digits.
struct BadSound {
    const char* name;
    const char* sounds;    // the "sounds" object
    const char* expected;  // an error line contains this
};

class SoundSectionErrors : public ::testing::TestWithParam<BadSound> {};

TEST_P(SoundSectionErrors, NamesTheJsonPathOfTheFault)
{
    // The suite has no SetUp of its own, so each case registers the components before it parses.
    RegisterPlatformComponents();
    const std::string json = std::string(R"({"sounds": )") + GetParam().sounds + "}";
    const auto content = SceneContent::Parse("content/scene.json", json, false);
    ASSERT_FALSE(content);
    EXPECT_NE(content.ErrorText().find(GetParam().expected), std::string::npos) << content.ErrorText();
    // Stricter than a search for the text: a bad value must not set off follow-up errors, such as
    // a second one for the layer or the sound that holds it.
    EXPECT_EQ(content.GetErrors().size(), 1u) << "one fault, one error: " << content.ErrorText();
}

// Each entry is correct apart from one fault, as the single-error check requires. BothKinds has
// valid layers and valid tracks, so just their meeting is wrong. In NoteOutOfRange, 60 passes and
// 128 is one above the highest note, so the path ends in index 1. SilentEnvelope sets three times
// to 0, each allowed alone, so the error names the envelope and not one of its fields.
// UnknownKeyOfALoop uses "sting", which an effect accepts and a loop does not.
INSTANTIATE_TEST_SUITE_P(
    Table, SoundSectionErrors,
    ::testing::Values(
        BadSound{"NotAnObject", R"([1])", "content/scene.json: /sounds: expected an object of sound names"},
        BadSound{"NeitherKind", R"({"X": {"gain": 1}})", "/sounds/X: expected an effect"},
        BadSound{"BothKinds", R"({"X": {"layers": [{}], "tracks": [{"instrument": {"layers": [{}]}, "notes": [60]}]}})",
                 "/sounds/X: expected an effect"},
        BadSound{"OutOfRange", R"({"X": {"layers": [{"envelope": {"decaySeconds": 12}}]}})",
                 "/sounds/X/layers/0/envelope/decaySeconds: must be a number from 0 to 10, found 12"},
        BadSound{"WrongKind", R"({"X": {"layers": [{"frequencyHz": "high"}]}})", "/sounds/X/layers/0/frequencyHz: expected a number"},
        BadSound{"UnknownWaveform", R"({"X": {"layers": [{"waveform": "Sawtooth"}]}})",
                 "/sounds/X/layers/0/waveform: expected one of \"Sine\", \"Triangle\", \"Square\", \"Saw\""},
        BadSound{"UnknownKey", R"({"X": {"layers": [{"frequency": 440}]}})", "/sounds/X/layers/0/frequency: unknown field"},
        BadSound{"UnknownKeyOfALoop", R"({"X": {"sting": true, "tracks": [{"instrument": {"layers": [{}]}, "notes": [60]}]}})",
                 "/sounds/X/sting: unknown field"},
        BadSound{"NoLayers", R"({"X": {"layers": []}})", "/sounds/X/layers: needs 1 to 8 entries, found 0"},
        BadSound{"LayerNotAnObject", R"({"X": {"layers": [3]}})", "/sounds/X/layers/0: expected an object"},
        BadSound{"SilentEnvelope", R"({"X": {"layers": [{"envelope": {"attackSeconds": 0, "decaySeconds": 0, "releaseSeconds": 0}}]}})",
                 "/sounds/X/layers/0/envelope: the four times add up to less than 1 ms"},
        BadSound{"NoteOutOfRange", R"({"X": {"tracks": [{"instrument": {"layers": [{}]}, "notes": [60, 128]}]}})",
                 "/sounds/X/tracks/0/notes/1: must be an integer from -1 to 127, found 128"},
        BadSound{"FractionalNote", R"({"X": {"tracks": [{"instrument": {"layers": [{}]}, "notes": [60.5]}]}})",
                 "/sounds/X/tracks/0/notes/0: expected an integer"},
        BadSound{"StingNotABool", R"({"X": {"sting": 1, "layers": [{}]}})", "/sounds/X/sting: expected true or false"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bf
