// What a player hears of a real level, checked on the mix itself: every event sounds where it
// happened, on its own frame, nothing clips, and what the settings turn off stays off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "bot/Autoplay.h"
#include "flow/GameComponents.h"
#include "flow/GameSounds.h"
#include "flow/PlayerSettings.h"
#include "platform/audio/AudioSystem.h"
#include "platform/content/SceneContent.h"
#include "platform/content/SceneSetup.h"
#include "platform/log/Log.h"
#include "platform/sdk/SdkRecorder.h"
#include "platform/storage/Settings.h"
#include "session/GameSession.h"
#include "support/Fixtures.h"

namespace bf {
namespace {

const std::string kScene = std::string(BF_CONTENT_DIR) + "/scene.json";
constexpr float kDt = 1.0f / 60.0f;
constexpr int64_t kMaxFrames = 60 * 60;

// One headless session of the real content, its mix and the sounds it asked for, as --audio-dump keeps
// them.
struct HeardRun {
    std::vector<float> mix;  // interleaved stereo
    std::vector<PlayedSound> played;
    std::vector<int32_t> activeVoices;  // per frame
    int64_t frames = 0;

    int64_t Samples() const { return int64_t(mix.size() / 2); }
    // Loudest of both channels over [from, from + count).
    float PeakIn(int64_t from, int64_t count) const
    {
        float peak = 0.0f;
        for (int64_t i = std::max<int64_t>(from, 0); i < std::min(from + count, Samples()); ++i) {
            peak = std::max({peak, std::abs(mix[size_t(2 * i)]), std::abs(mix[size_t(2 * i + 1)])});
        }
        return peak;
    }
};

struct RunOptions {
    std::optional<int32_t> level;
    bool autoplay = true;
    int64_t frames = kMaxFrames;  // at most; the bot's run ends when it has won
};

HeardRun Hear(const std::string& dataDir, const RunOptions& options)
{
    ResetGameStatics();
    Log::SetEchoToStderr(false);
    GameSession session;
    SessionOptions s;
    s.contentPath = kScene;
    s.dataDir = dataDir;
    s.seed = 5;
    s.level = options.level;
    const Result<void> started = session.Start(s);
    EXPECT_TRUE(started) << started.ErrorText();
    HeardRun heard;
    if (!started) {
        return heard;
    }
    Scene& scene = session.GetScene();
    AudioSystem& audio = *AudioSystem::Of(scene);
    audio.SetLogging(true);
    AutoplayOptions a;
    a.levelsToWin = 1;
    Autoplay bot(a);
    for (int64_t i = 0; i < options.frames && !(options.autoplay && bot.Done()); ++i) {
        if (options.autoplay) {
            bot.BeforeFrame(scene);
        }
        session.Step(kDt);
        const auto block = audio.FrameBlock();
        heard.mix.insert(heard.mix.end(), block.begin(), block.end());
        heard.activeVoices.push_back(audio.GetMixer().ActiveVoiceCount());
        ++heard.frames;
        if (options.autoplay) {
            bot.AfterFrame(scene);
        }
    }
    heard.played = audio.Played();
    Settings::Instance().OpenInMemory();
    (void)SdkRecorder::SetDataDir("");
    return heard;
}

class GameSound : public ::testing::Test {
protected:
    fixture::TempDir data;
};

// Level 1 played by the bot with the music off, so that every effect stands alone in the mix.
TEST_F(GameSound, EveryEventOfLevelOneSoundsOnTheSampleOfItsFrame)
{
    data.Store({{PlayerSettings::kMusic, 0}});
    const HeardRun run = Hear(data.Path(), {});
    ASSERT_FALSE(run.played.empty());

    std::map<std::string, int> heard;
    int64_t quietBefore = 0;  // events with a silent stretch before them: their onset can be seen
    for (const PlayedSound& p : run.played) {
        ASSERT_TRUE(p.audible) << p.name << " in frame " << p.frame << " was refused a voice";
        if (p.startSample >= run.Samples()) {
            continue;  // a coin's chime queued past the bot's last frame
        }
        ++heard[p.name];
        // Silence where an event should sound: something of it within its first 30 ms.
        EXPECT_GT(run.PeakIn(p.startSample, 1440), 0.005f)
            << p.name << " in frame " << p.frame << " at sample " << p.startSample << " is not heard";
        // A frame late (or early): where nothing sounded just before, the sound must begin right at its
        // sample. An envelope starts from zero, so the first sample may be silent, not the next few.
        if (run.PeakIn(p.startSample - 2000, 2000) == 0.0f) {
            ++quietBefore;
            EXPECT_GT(run.PeakIn(p.startSample, 48), 0.0f) << p.name << " starts late";
        }
    }
    EXPECT_GT(quietBefore, 3) << "enough events stood alone to check their onsets";
    // What level 1 has to say, each at least once.
    for (const char* name : {GameSounds::kButton, GameSounds::kBridgeTick, GameSounds::kBridgeSet, GameSounds::kMarchStart,
                             GameSounds::kFootstep, GameSounds::kMeleeHit, GameSounds::kUnitFall, GameSounds::kCoinLand,
                             GameSounds::kWinSting}) {
        EXPECT_GT(heard[name], 0) << name << " never sounded in level 1";
    }
    // Before the first sound, with the music off: nothing at all.
    EXPECT_EQ(run.PeakIn(0, run.played.front().startSample), 0.0f);
    // A bridge point's tick climbs with the length drawn.
    float firstTick = 0.0f;
    float lastTick = 0.0f;
    for (const PlayedSound& p : run.played) {
        if (p.name == GameSounds::kBridgeTick) {
            firstTick = firstTick == 0.0f ? p.rate : firstTick;
            lastTick = p.rate;
        }
    }
    EXPECT_GT(lastTick, firstTick * 1.2f);
}

// A busy level with towers on both sides: arrows and fireballs too, many voices at once, and still
// neither a clipped sample nor a refused voice.
TEST_F(GameSound, ABusyBattleNeverClipsAndKeepsWithinTheVoices)
{
    const HeardRun run = Hear(data.Path(), {.level = 9});
    std::set<std::string> names;
    for (const PlayedSound& p : run.played) {
        names.insert(p.name);
        EXPECT_TRUE(p.audible || p.name == GameSounds::kCoinLand) << p.name << " refused in frame " << p.frame;
    }
    for (const char* name : {GameSounds::kArrowLoose, GameSounds::kArrowHit, GameSounds::kFireballThrow,
                             GameSounds::kFireballBlast}) {
        EXPECT_TRUE(names.count(name)) << name << " never sounded";
    }
    const float peak = run.PeakIn(0, run.Samples());
    EXPECT_LT(peak, 0.99f) << "the limiter holds every sample under its ceiling";
    EXPECT_GT(peak, 0.2f) << "and the battle is heard";
    EXPECT_LT(*std::max_element(run.activeVoices.begin(), run.activeVoices.end()), Mixer::kVoiceCount)
        << "a few footsteps per army, not one per unit";
}

// Effects off, set in one session, hold in the next on the same data folder: the bot's whole level
// then sounds exactly like the same time with nobody playing, the music alone.
TEST_F(GameSound, EffectsTurnedOffStayOffAfterARestart)
{
    {
        ResetGameStatics();
        GameSession first;
        SessionOptions s;
        s.contentPath = kScene;
        s.dataDir = data.Path();
        ASSERT_TRUE(first.Start(s));
        first.Step(kDt);
        PlayerSettings::SetOn(PlayerSettings::kSoundEffects, false);
        Settings::Instance().OpenInMemory();
    }
    const HeardRun played = Hear(data.Path(), {});
    ASSERT_GT(played.played.size(), 20u) << "the game asked for its sounds as usual";
    for (const PlayedSound& p : played.played) {
        EXPECT_FALSE(p.audible) << p.name << " played with effects off";
    }
    fixture::TempDir idleData;
    idleData.Store({{PlayerSettings::kSoundEffects, 0}});
    const HeardRun idle = Hear(idleData.Path(), {.level = std::nullopt, .autoplay = false, .frames = played.frames});
    ASSERT_EQ(idle.Samples(), played.Samples());
    EXPECT_GT(idle.PeakIn(0, idle.Samples()), 0.01f) << "the music plays";
    EXPECT_TRUE(idle.mix == played.mix) << "not one sample of an effect in the mix";
}

TEST_F(GameSound, MusicStoredOffIsNeverHeardAndBothOffIsSilence)
{
    data.Store({{PlayerSettings::kMusic, 0}, {PlayerSettings::kSoundEffects, 0}});
    const HeardRun run = Hear(data.Path(), {});
    ASSERT_GT(run.Samples(), 48000);
    EXPECT_EQ(run.PeakIn(0, run.Samples()), 0.0f);
}

TEST_F(GameSound, TheSceneFileHasEverySoundTheGamePlays)
{
    RegisterPlatformComponents();
    RegisterGameComponents();
    const auto content = SceneContent::Load(kScene);
    ASSERT_TRUE(content) << content.ErrorText();
    std::map<std::string, const SoundDefinition*> byName;
    for (const SoundDefinition& s : (*content)->Sounds()) {
        byName[s.name] = &s;
    }
    for (const char* name : GameSounds::kAll) {
        ASSERT_TRUE(byName.count(name)) << name;
        EXPECT_EQ(byName[name]->isMusic, std::string(name) == GameSounds::kMusic) << name;
    }
    EXPECT_TRUE(byName[GameSounds::kWinSting]->sting);
    EXPECT_TRUE(byName[GameSounds::kLossSting]->sting);
}

}  // namespace
}  // namespace bf
