// A pause in the middle of a battle loses nothing: with the same input the paused run is the unpaused
// one, shifted by the paused frames, in every unit's place, in what is stored and reported, and in
// every sample of its sound.
#include <gtest/gtest.h>

#include <sstream>

#include "bot/Autoplay.h"
#include "flow/DataManager.h"
#include "flow/GameComponents.h"
#include "flow/GameManager.h"
#include "flow/PauseMenu.h"
#include "platform/audio/AudioSystem.h"
#include "platform/log/Log.h"
#include "platform/sdk/SdkRecorder.h"
#include "platform/storage/Settings.h"
#include "session/GameSession.h"
#include "support/Fixtures.h"

namespace bf {
namespace {

const std::string kScene = std::string(BF_CONTENT_DIR) + "/scene.json";
constexpr float kDt = 1.0f / 60.0f;

// Where everything is: every active object's name and place, the army lists, the coins.
std::string StateOf(GameSession& session)
{
    std::ostringstream out;
    // Nine significant digits tell any two floats apart, so equal text means equal positions and
    // not just close ones.
    out.precision(9);
    for (const auto& o : session.GetScene().Objects()) {
        // Templates and inactive objects are left out, so the text covers only what takes part in
        // the scene at that moment.
        if (o->ActiveInHierarchy() && !o->IsTemplate()) {
            const glm::vec3 p = o->transform.GetPosition();
            out << o->name << ' ' << p.x << ' ' << p.y << ' ' << p.z << '\n';
        }
    }
    // Without a manager this line is simply missing from the text, which still compares unequal to
    // a state that has one.
    if (const GameManager* m = session.Manager()) {
        out << "players " << m->players.size() << " enemies " << m->enemies.size() << " over " << m->isGameOver << '\n';
    }
    out << "coins " << DataManager::coinInHand << " level " << DataManager::level << '\n';
    return out.str();
}

// What one run leaves behind for comparison. `states` has one entry for each game frame, so a
// paused run and a plain one can be compared index by index, while `mix` joins the sound blocks of
// all frames.
struct PlayedRun {
    std::vector<std::string> states;  // after each frame the game ran (paused frames left out)
    std::vector<float> mix;
    std::vector<std::string> calls;   // analytics
    int64_t pausedFrames = 0;
};

// Plays one session from a fixed seed. With `recordInput` the bot plays and each frame's pointer
// events are appended there; without it, `input` is fed back, one entry for each game frame.
// `pauseFor` of 0 means no pause.
PlayedRun Play(const std::vector<std::vector<PointerEvent>>& input, int64_t pauseAt, int64_t pauseFor,
         std::vector<std::vector<PointerEvent>>* recordInput = nullptr)
{
    // Game statics and recorded calls belong to the process, not to the session, so a run must
    // clear what the previous one left.
    ResetGameStatics();
    SdkRecorder::Clear();
    Log::SetEchoToStderr(false);
    fixture::TempDir data;
    GameSession session;
    SessionOptions s;
    s.contentPath = kScene;
    s.dataDir = data.Path();
    s.seed = 11;
    EXPECT_TRUE(session.Start(s));
    Scene& scene = session.GetScene();
    AudioSystem& audio = *AudioSystem::Of(scene);
    std::optional<Autoplay> bot;
    if (recordInput) {
        AutoplayOptions a;
        a.levelsToWin = 1;
        bot.emplace(a);
    }
    PlayedRun run;
    // A recording run stops after 3600 frames, a minute of game time, if the bot has not finished
    // by then.
    const int64_t frames = recordInput ? 60 * 60 : int64_t(input.size());
    bool resumed = false;
    // `game` counts game frames, not steps: it moves on only at the end of the body, which a
    // paused step skips with `continue`.
    for (int64_t game = 0; game < frames && !(bot && bot->Done());) {
        // Esc before game frame `pauseAt`, and again `pauseFor` frames later.
        const bool paused = pauseFor > 0 && game == pauseAt && run.pausedFrames < pauseFor;
        if (paused && run.pausedFrames == 0) {
            session.Send(AppEvent::PauseKey);
        }
        if (pauseFor > 0 && game == pauseAt && run.pausedFrames == pauseFor && !resumed) {
            session.Send(AppEvent::PauseKey);
            resumed = true;
        }
        if (bot) {
            bot->BeforeFrame(scene);
        } else if (!paused) {
            // Input is held back while paused. The events of this game frame are fed once, on the
            // step that resumes; feeding them earlier would shift the run against the plain one.
            for (const PointerEvent& e : input[size_t(game)]) {
                scene.input.Feed(e);
            }
        }
        session.Step(kDt);
        const auto block = audio.FrameBlock();
        run.mix.insert(run.mix.end(), block.begin(), block.end());
        if (scene.IsPaused()) {
            EXPECT_TRUE(paused) << "frame " << game;
            EXPECT_TRUE(block.empty()) << "a paused frame mixes nothing";
            ++run.pausedFrames;
            continue;
        }
        if (recordInput) {
            // Read after the step and before the bot's own follow-up, so entry `game` holds the
            // events of the frame that has just run.
            recordInput->push_back(scene.input.FrameEvents());
            bot->AfterFrame(scene);
        }
        run.states.push_back(StateOf(session));
        ++game;
    }
    for (const SdkCall& c : SdkRecorder::Calls()) {
        run.calls.push_back(c.sdk + " " + c.call);
    }
    // Settings is one shared instance that outlives this call, so it is moved off the data folder
    // before `data` goes out of scope.
    Settings::Instance().OpenInMemory();
    (void)SdkRecorder::SetDataDir("");
    return run;
}

// Three runs of the same battle: the bot's, its input replayed without a pause, and the same input
// with a pause of 400 frames. The middle one shows that input alone determines the run, so a
// difference in the third can only come from the pause.
TEST(Pause, APauseMidBattleLosesNothing)
{
    // The bot's pointer input, frame by frame, from a run of level 1 without a pause.
    std::vector<std::vector<PointerEvent>> input;
    const PlayedRun recorded = Play({}, 0, 0, &input);
    ASSERT_FALSE(input.empty());
    // Mid-battle: a second and a half after the bot let go of its stroke.
    int64_t release = -1;
    // A running total over the whole input, not a count for one stroke. The first Up after more
    // than 20 moves counts as the end of the bridge, which passes over earlier taps.
    int64_t moves = 0;
    for (size_t f = 0; f < input.size(); ++f) {
        for (const PointerEvent& e : input[f]) {
            moves += e.action == PointerAction::Move ? 1 : 0;
            if (e.action == PointerAction::Up && moves > 20 && release < 0) {
                release = int64_t(f);
            }
        }
    }
    ASSERT_GE(release, 0) << "the bot drew a bridge";
    const int64_t pauseAt = release + 90;
    ASSERT_LT(pauseAt + 30, int64_t(input.size())) << "the battle is still on then";

    const PlayedRun plain = Play(input, 0, 0);
    const PlayedRun paused = Play(input, pauseAt, 400);
    EXPECT_EQ(plain.states, recorded.states) << "the input alone makes the run";
    EXPECT_EQ(paused.pausedFrames, 400);
    ASSERT_EQ(paused.states.size(), plain.states.size());
    // Compared one frame at a time, so a failure names the first game frame that went astray.
    for (size_t f = 0; f < plain.states.size(); ++f) {
        ASSERT_EQ(paused.states[f], plain.states[f]) << "game frame " << f << " (paused at " << pauseAt << ")";
    }
    EXPECT_EQ(paused.calls, plain.calls);
    EXPECT_NE(std::find(plain.calls.begin(), plain.calls.end(), "publisher LevelComplete"), plain.calls.end())
        << "both runs went on to the win: " << plain.calls.size() << " calls";
    // The sizes must match because paused steps add no samples. The samples are compared as one
    // boolean, so a failure prints the message and not the sound data.
    ASSERT_EQ(paused.mix.size(), plain.mix.size());
    EXPECT_TRUE(paused.mix == plain.mix) << "every sample, every voice where it was";
}

// Hiding the app pauses the game, but showing it again does not resume it; only the pause key
// does.
TEST(Pause, TheAppsPauseHookShowsThePanelAndComingBackKeepsItUp)
{
    ResetGameStatics();
    fixture::TempDir data;
    GameSession session;
    SessionOptions s;
    s.contentPath = kScene;
    s.dataDir = data.Path();
    ASSERT_TRUE(session.Start(s));
    for (int i = 0; i < 30; ++i) {
        session.Step(kDt);
    }
    // Taken before the pause and later compared for exact equality: neither the step that handles
    // the pause nor the ten after it may advance game time.
    const double clock = session.GetScene().time.time;
    session.Send(AppEvent::AppPaused);  // the tab was hidden
    session.Step(kDt);
    PauseMenu* menu = PauseMenu::Find(session.GetScene());
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->panelPause->ActiveSelf());
    EXPECT_TRUE(session.GetScene().IsPaused());
    session.Send(AppEvent::AppResumed);  // and shown again
    for (int i = 0; i < 10; ++i) {
        session.Step(kDt);
    }
    EXPECT_TRUE(session.GetScene().IsPaused()) << "the game waits for the player's Resume";
    EXPECT_EQ(session.GetScene().time.time, clock);
    session.Send(AppEvent::PauseKey);
    session.Step(kDt);
    EXPECT_FALSE(session.GetScene().IsPaused());
    EXPECT_FALSE(menu->panelPause->ActiveSelf());
    // The list covers the last step only, as the earlier AppPaused and AppResumed are no longer in
    // it.
    EXPECT_EQ(session.FrameAppEvents(), std::vector<AppEvent>{AppEvent::PauseKey}) << "kept for the recorder";
    Settings::Instance().OpenInMemory();
}

}  // namespace
}  // namespace bf
