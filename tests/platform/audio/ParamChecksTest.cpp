// Validation of authored sound and music parameters: one error per bad value, with its path.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/audio/ParamChecks.h"

namespace bf {
namespace {

// The valid starting point that each row then spoils in one place. Layer 0 keeps its defaults;
// layer 1 has noise and a band-pass filter, so the rows can reach different kinds of layer.
SoundParams GoodSound()
{
    SoundParams sound;
    sound.layers.resize(2);
    sound.layers[1].waveform = Waveform::Noise;
    sound.layers[1].filter.type = FilterType::BandPass;
    return sound;
}

// Wraps a whole GoodSound as the instrument, so errors inside it can be looked for under the
// track's path. The note -1 is a valid entry, unlike the -2 tried further down.
MusicParams GoodMusic()
{
    MusicParams music;
    music.tracks.resize(1);
    music.tracks[0].instrument = GoodSound();
    music.tracks[0].notes = {60, -1, 64, 67};
    return music;
}

// Pairs the path the error must carry with the edit that causes it.
struct SoundRow {
    const char* path;
    std::function<void(SoundParams&)> spoil;
};

// The tests below count exactly one error after one edit, which only means something if the
// unedited parameters have none.
TEST(ParamChecks, GoodParamsHaveNoErrors)
{
    EXPECT_TRUE(ValidateParams(GoodSound()).empty());
    EXPECT_TRUE(ValidateParams(GoodMusic()).empty());
}

// Each row edits a fresh copy, expects one error at the given path, and then checks that
// ClampParams makes the sound valid where a clamp can do so.
TEST(ParamChecks, EachBadSoundValueIsNamedOnce)
{
    // The casts make enum values outside the declared ones. NaN compares false with everything, so
    // a plain test for too small or too large would let it through. The envelope with five zeros
    // is reported on the envelope as a whole, not on its fields.
    const SoundRow rows[] = {
        {"/gain", [](SoundParams& s) { s.gain = -0.1f; }},
        {"/gain", [](SoundParams& s) { s.gain = std::nanf(""); }},
        {"/seed", [](SoundParams& s) { s.seed = -5; }},
        {"/layers", [](SoundParams& s) { s.layers.clear(); }},
        {"/layers", [](SoundParams& s) { s.layers.resize(SoundParams::kMaxLayers + 1); }},
        {"/layers/1/waveform", [](SoundParams& s) { s.layers[1].waveform = Waveform(9); }},
        {"/layers/0/frequencyHz", [](SoundParams& s) { s.layers[0].frequencyHz = 30000.0f; }},
        {"/layers/0/frequencyEndHz", [](SoundParams& s) { s.layers[0].frequencyEndHz = 5.0f; }},
        {"/layers/1/delaySeconds", [](SoundParams& s) { s.layers[1].delaySeconds = INFINITY; }},
        {"/layers/0/duty", [](SoundParams& s) { s.layers[0].duty = 1.0f; }},
        {"/layers/1/envelope/attackSeconds", [](SoundParams& s) { s.layers[1].envelope.attackSeconds = -1.0f; }},
        {"/layers/0/envelope/sustainLevel", [](SoundParams& s) { s.layers[0].envelope.sustainLevel = 1.5f; }},
        {"/layers/0/envelope", [](SoundParams& s) { s.layers[0].envelope = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f}; }},
        {"/layers/1/filter/type", [](SoundParams& s) { s.layers[1].filter.type = FilterType(-1); }},
        {"/layers/1/filter/cutoffEndHz", [](SoundParams& s) { s.layers[1].filter.cutoffEndHz = 0.0f; }},
        {"/layers/1/filter/resonance", [](SoundParams& s) { s.layers[1].filter.resonance = 0.1f; }},
    };
    for (const SoundRow& row : rows) {
        SCOPED_TRACE(row.path);
        SoundParams sound = GoodSound();
        row.spoil(sound);
        const std::vector<ParamError> errors = ValidateParams(sound);
        // Stops here if the count is wrong, since the next line reads errors[0]. The message
        // guards against an empty list itself.
        ASSERT_EQ(errors.size(), 1u) << (errors.empty() ? "" : errors[0].ToString() + " ...");
        EXPECT_EQ(errors[0].path, row.path) << errors[0].message;

        ClampParams(sound);
        const std::vector<ParamError> after = ValidateParams(sound);
        // Read after the clamp: a list that is still empty has no values to bring into range, so
        // only that case of /layers is let off. The overlong list must come out valid.
        const bool fixable = std::string(row.path) != "/layers" || sound.layers.size() > 0;
        const bool silentEnvelope = std::string(row.path) == "/layers/0/envelope";
        if (fixable && !silentEnvelope) {
            // The message is only built when the check fails, so after[0] is not touched while
            // `after` is empty.
            EXPECT_TRUE(after.empty()) << "clamped into range: " << after[0].ToString();
        }
    }
}

// Three faults at once, to fix the order as well as the wording: the list first, then its layers
// by index. A wrong layer count does not stop the layers from being checked.
TEST(ParamChecks, MessagesSayTheRangeAndTheValue)
{
    SoundParams sound = GoodSound();
    sound.layers[0].envelope.attackSeconds = 12.0f;
    sound.layers[1].waveform = Waveform(9);
    // One more than the limit of 8. The added layers have default values and bring no errors of
    // their own.
    sound.layers.resize(9);
    const std::vector<ParamError> errors = ValidateParams(sound);
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0].ToString(), "/layers: needs 1 to 8 entries, found 9");
    EXPECT_EQ(errors[1].ToString(), "/layers/0/envelope/attackSeconds: must be a number from 0 to 10, found 12");
    EXPECT_EQ(errors[2].ToString(),
              "/layers/1/waveform: must be one of Sine, Triangle, Square, Saw, Noise, BrownNoise, found 9");
}

// The same pattern for music, without the clamping step. Numbers in a path are zero-based indexes,
// so /tracks/0/notes/2 is the third note, and the last row shows an instrument's error carrying
// its track's path in front.
TEST(ParamChecks, EachBadMusicValueIsNamedOnce)
{
    const std::pair<const char*, std::function<void(MusicParams&)>> rows[] = {
        {"/tempoBpm", [](MusicParams& m) { m.tempoBpm = 10.0f; }},
        {"/stepsPerBeat", [](MusicParams& m) { m.stepsPerBeat = 0; }},
        {"/stepCount", [](MusicParams& m) { m.stepCount = 5000; }},
        {"/tracks", [](MusicParams& m) { m.tracks.clear(); }},
        {"/tracks/0/gain", [](MusicParams& m) { m.tracks[0].gain = 9.0f; }},
        {"/tracks/0/notes", [](MusicParams& m) { m.tracks[0].notes.clear(); }},
        {"/tracks/0/notes/2", [](MusicParams& m) { m.tracks[0].notes[2] = 128; }},
        {"/tracks/0/notes/1", [](MusicParams& m) { m.tracks[0].notes[1] = -2; }},
        {"/tracks/0/instrument/layers/1/envelope/releaseSeconds",
         [](MusicParams& m) { m.tracks[0].instrument.layers[1].envelope.releaseSeconds = 11.0f; }},
    };
    for (const auto& [path, spoil] : rows) {
        SCOPED_TRACE(path);
        MusicParams music = GoodMusic();
        spoil(music);
        const std::vector<ParamError> errors = ValidateParams(music);
        ASSERT_EQ(errors.size(), 1u) << (errors.empty() ? "" : errors[0].ToString() + " ...");
        EXPECT_EQ(errors[0].path, path) << errors[0].message;
    }
}

}  // namespace
}  // namespace bf
