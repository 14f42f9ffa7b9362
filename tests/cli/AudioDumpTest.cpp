// --audio-dump: the WAV of a headless run, and beside it the sounds the game asked for, each found in
// the WAV at the frame it happened. --render-sounds: every sound of the scene file on its own.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/audio/WavReader.h"
#include "support/Fixtures.h"
#include "support/RunBinary.h"

namespace bf {
namespace {
namespace fs = std::filesystem;

const std::string kScene = std::string(BF_CONTENT_DIR) + "/scene.json";

float PeakIn(const WavData& wav, int64_t from, int64_t count)
{
    float peak = 0.0f;
    for (int64_t i = std::max<int64_t>(from, 0); i < std::min(from + count, wav.SampleCount()); ++i) {
        for (int c = 0; c < wav.channelCount; ++c) {
            peak = std::max(peak, std::abs(wav.samples[size_t(i * wav.channelCount + c)]));
        }
    }
    return peak;
}

TEST(AudioDump, ALevelOneAutoplayWritesAWavWhoseEventsAreHeardAtTheirFrames)
{
    const fixture::TempDir tmp;
    // Music off, so that each event stands out in the mix; the rest is the game as a player has it.
    tmp.Store({{"Music", 0}});
    const RunResult run = RunBinary("--headless --autoplay --levels 1 --seed 2 --content " + kScene + " --data-dir " +
                                    tmp.Path() + " --audio-dump " + (tmp / "out.wav"));
    ASSERT_EQ(run.status, 0) << run.output;
    WavData wav;
    std::string error;
    ASSERT_TRUE(ReadWav(tmp / "out.wav", wav, &error)) << error;
    EXPECT_EQ(wav.sampleRateHz, 48000);
    EXPECT_EQ(wav.channelCount, 2);
    ASSERT_GT(wav.SampleCount(), 5 * 48000) << "the whole level";

    std::ifstream events(tmp / "out.events.jsonl");
    ASSERT_TRUE(events) << "the events lie beside the WAV";
    std::map<std::string, int> heard;
    std::string line;
    const double frameSeconds = double(1.0f / 60.0f);
    while (std::getline(events, line)) {
        const nlohmann::json e = nlohmann::json::parse(line);
        const std::string name = e.at("sound");
        const int64_t sample = e.at("sample");
        const int64_t frame = e.at("frame");
        ASSERT_TRUE(e.at("audible").get<bool>()) << line;
        // The frame's first sample, or later for a sound that waits on purpose (a coin's place in
        // its run, the enemies' tread half a step behind).
        const auto frameStart = int64_t(std::floor(double(frame - 1) * frameSeconds * 48000.0));
        EXPECT_GE(sample, frameStart - 1) << line;
        if (name != "CoinLand" && name != "Footstep") {
            EXPECT_LE(sample, frameStart + 1) << "on its frame's first sample: " << line;
        }
        ASSERT_LT(sample, wav.SampleCount()) << "the dump runs on until the last sound: " << line;
        EXPECT_GT(PeakIn(wav, sample, 1440), 0.005f) << "heard in its first 30 ms: " << line;
        ++heard[name];
    }
    for (const char* name : {"Button", "BridgeTick", "BridgeSet", "MarchStart", "MeleeHit", "UnitFall", "CoinLand",
                             "WinSting"}) {
        EXPECT_GT(heard[name], 0) << name;
    }
    EXPECT_LT(PeakIn(wav, 0, wav.SampleCount()), 0.99f) << "no clipping";
}

TEST(AudioDump, RenderSoundsWritesEverySoundOfTheSceneFile)
{
    const fixture::TempDir tmp;
    const RunResult run = RunBinary("--render-sounds " + (tmp / "sounds") + " --content " + kScene);
    ASSERT_EQ(run.status, 0) << run.output;
    std::set<std::string> files;
    for (const auto& entry : fs::directory_iterator(tmp / "sounds")) {
        files.insert(entry.path().stem().string());
        WavData wav;
        std::string error;
        ASSERT_TRUE(ReadWav(entry.path().string(), wav, &error)) << error;
        EXPECT_EQ(wav.channelCount, 1);
        EXPECT_GT(PeakIn(wav, 0, wav.SampleCount()), 0.05f) << entry.path() << " is not silent";
        EXPECT_LT(PeakIn(wav, 0, wav.SampleCount()), 1.0f) << entry.path() << " does not clip";
    }
    EXPECT_TRUE(files.count("BridgeTick") && files.count("Music")) << run.output;
    EXPECT_NE(run.output.find("(music loop)"), std::string::npos) << run.output;

    std::ofstream(tmp / "bad.json") << R"({"sounds": {"X": {"layers": [{"gain": 9}]}}})";
    const RunResult bad = RunBinary("--render-sounds " + (tmp / "more") + " --content " + (tmp / "bad.json"));
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.output.find("/sounds/X/layers/0/gain: must be a number from 0 to 4"), std::string::npos) << bad.output;
}

}  // namespace
}  // namespace bf
