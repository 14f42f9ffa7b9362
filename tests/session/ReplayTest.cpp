/*
 * Records games, plays the recordings back and checks that both runs leave the same stored
 * settings and analytics behind. Recordings come from the built program, from sessions run in this
 * process through ReplayRecorder, or from text written by hand; playback goes through the built
 * program with a data folder of its own. The in-process tests share Settings and SdkRecorder with
 * the whole test program, so they reset the game statics first and detach both from the folder
 * before its files are compared. The remaining tests give Replay::Parse and Replay::Load good and
 * damaged text and check the values or the exact fault.
 */
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sqlite3.h>

#include "flow/GameComponents.h"
#include "platform/log/Log.h"
#include "platform/sdk/SdkRecorder.h"
#include "platform/storage/Settings.h"
#include "bot/Autoplay.h"
#include "session/GameSession.h"
#include "session/Replay.h"
#include "session/ReplayRecorder.h"
#include "support/Fixtures.h"
#include "support/RunBinary.h"

namespace bf {
namespace {
namespace fs = std::filesystem;

const std::string kScene = std::string(BF_CONTENT_DIR) + "/scene.json";

using fixture::TempDir;

// Reads in binary mode, so comparisons are byte for byte. A file that cannot be opened gives an
// empty string, not an error.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The settings table as stored on disk, read without going through the game.
std::map<std::string, int64_t> StoredValues(const std::string& dataDir)
{
    std::map<std::string, int64_t> out;
    sqlite3* db = nullptr;
    const std::string file = dataDir + "/" + Settings::kFileName;
    // Opened read-only so that a missing database is reported as a failure; the default mode of
    // SQLite would create an empty one.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails, and it still has to be
        // closed.
        sqlite3_close(db);
        ADD_FAILURE() << "cannot open " << file;
        return out;
    }
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT key, value FROM settings", -1, &statement, nullptr);
    // A failed prepare, for example when the table does not exist, leaves the statement null; the
    // loop is then skipped and the map stays empty.
    while (statement && sqlite3_step(statement) == SQLITE_ROW) {
        // The text pointer is valid only until the next step, so it is copied into the map's
        // string key here.
        out[reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))] = sqlite3_column_int64(statement, 1);
    }
    // The statement goes first: sqlite3_close refuses to close a connection that still has an
    // unfinalized one. Finalizing null does nothing.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return out;
}

// The bot's run, recorded, and the recording played back in another data folder: the same stored
// settings and the same analytics records, line for line.
TEST(Replay, ABotRunReplaysToTheSameStoredSettingsAndAnalytics)
{
    TempDir tmp;
    const RunResult recorded = RunBinary("--headless --autoplay --levels 2 --seed 3 --content " + kScene +
                                         " --data-dir " + (tmp / "played") + " --record " + (tmp / "run.replay"));
    ASSERT_EQ(recorded.status, 0) << recorded.output;
    ASSERT_NE(recorded.output.find("autoplay: 2 won"), std::string::npos) << recorded.output;

    // Neither scene nor seed is given on the command line; both have to come from the recording's
    // header.
    const RunResult replayed = RunBinary("--replay " + (tmp / "run.replay") + " --data-dir " + (tmp / "replayed"));
    ASSERT_EQ(replayed.status, 0) << replayed.output;

    const auto played = StoredValues(tmp / "played");
    EXPECT_EQ(played.at("level"), 2);
    EXPECT_EQ(StoredValues(tmp / "replayed"), played);
    const std::string analytics = ReadFile(tmp / ("played/" + std::string(SdkRecorder::kFileName)));
    // Makes sure the file has a win in it, so the equality below does not just compare two empty
    // texts.
    EXPECT_NE(analytics.find("LevelComplete"), std::string::npos);
    EXPECT_EQ(ReadFile(tmp / ("replayed/" + std::string(SdkRecorder::kFileName))), analytics);
}

// A run of our own with an uneven frame time, a resized screen and a player's taps and strokes,
// recorded as the window records it, comes back the same from the recording.
TEST(Replay, FrameTimesAndScreenSizesOfTheRecordingAreReplayed)
{
    TempDir tmp;
    {
        // The inner scope ends the session and the recorder before the recording is read and
        // played back.
        ResetGameStatics();
        Log::SetEchoToStderr(false);
        SdkRecorder::Clear();
        GameSession session;
        SessionOptions s;
        s.contentPath = kScene;
        s.dataDir = tmp / "played";
        s.seed = 11;
        const Result<void> started = session.Start(s);
        ASSERT_TRUE(started) << started.ErrorText();
        ReplayRecorder recorder;
        // Opened after the start and before the first step, so that the header describes the
        // started session and no frame goes unrecorded. The time given here is the header's;
        // frames with another one carry their own.
        const Result<void> recording = recorder.Open(tmp / "run.replay", session, 1.0f / 60.0f);
        ASSERT_TRUE(recording) << recording.ErrorText();
        Scene& scene = session.GetScene();
        for (int frame = 0; frame < 900; ++frame) {
            // The new size arrives in the middle of the stroke, which lasts from frame 200 to 420,
            // so the same finger is seen under both screen sizes.
            if (frame == 300) {
                scene.screenSize = {600.0f, 1000.0f};
            }
            // A finger from the player's island up the screen, once the gameplay view is in.
            if (frame == 200) {
                scene.input.Feed({PointerAction::Down, {300.0f, 345.0f}});
            } else if (frame > 200 && frame < 420) {
                // The finger climbs 1.9 a frame and wobbles sideways by up to 2.22, so most
                // positions are not whole numbers. At frame 420 the climb would reach 345 + 220 *
                // 1.9 = 763, which is where the Up event lifts it.
                scene.input.Feed({PointerAction::Move, {300.0f + float(frame % 7) * 0.37f, 345.0f + float(frame - 200) * 1.9f}});
            } else if (frame == 420) {
                scene.input.Feed({PointerAction::Up, {301.0f, 763.0f}});
            }
            // Every third frame is longer. The float nearest to 0.0213 is written as 0.0212999992,
            // the text looked for in the file below.
            const float dt = frame % 3 == 0 ? 0.0213f : 1.0f / 60.0f;
            // The size is taken before the step and the events after it, so the recorder gets what
            // this frame ran with.
            const glm::vec2 screen = scene.screenSize;
            session.Step(dt);
            recorder.RecordFrame(dt, screen, scene.input.FrameEvents());
        }
        const Result<void> closed = recorder.Close();
        ASSERT_TRUE(closed) << closed.ErrorText();
        // Both shared instances let go of the played folder here, before the replay is run and the
        // two folders are compared.
        Settings::Instance().OpenInMemory();
        (void)SdkRecorder::SetDataDir("");
    }
    const std::string text = ReadFile(tmp / "run.replay");
    EXPECT_NE(text.find("\"dt\":0.0212999992"), std::string::npos) << "the odd frame times are in the file";
    EXPECT_NE(text.find("\"screen\":[600,1000]"), std::string::npos);

    const RunResult replayed = RunBinary("--headless --replay " + (tmp / "run.replay") + " --data-dir " + (tmp / "replayed"));
    ASSERT_EQ(replayed.status, 0) << replayed.output;
    EXPECT_EQ(StoredValues(tmp / "replayed"), StoredValues(tmp / "played"));
    EXPECT_EQ(ReadFile(tmp / ("replayed/" + std::string(SdkRecorder::kFileName))),
              ReadFile(tmp / ("played/" + std::string(SdkRecorder::kFileName))));
}

// A bot run recorded in-process from stored progress, with frame times that change every frame. The
// replay ends in the recorded state only if it starts from the recorded settings and steps each frame
// with its own time: a replay that ignored either would start another level or reach the recorded
// input at other moments of the game.
TEST(Replay, EachFrameTimeAndTheRecordedStartAreReplayed)
{
    TempDir tmp;
    {
        ResetGameStatics();
        Log::SetEchoToStderr(false);
        SdkRecorder::Clear();
        Settings& settings = Settings::Instance();
        // Progress is stored before the session starts on the same folder, so the run begins from
        // it. The replay gets an empty folder and can learn of the level and the coins only from
        // the recording.
        ASSERT_TRUE(settings.Open(tmp / "played"));
        settings.SetInt("level", 2);
        settings.SetInt("CoinInHand", 60);
        GameSession session;
        SessionOptions s;
        s.contentPath = kScene;
        s.dataDir = tmp / "played";
        s.seed = 5;
        const Result<void> started = session.Start(s);
        ASSERT_TRUE(started) << started.ErrorText();
        ReplayRecorder recorder;
        ASSERT_TRUE(recorder.Open(tmp / "run.replay", session, 1.0f / 60.0f));
        AutoplayOptions botOptions;
        botOptions.levelsToWin = 1;
        Autoplay bot(botOptions);
        Scene& scene = session.GetScene();
        for (int frame = 0; frame < 6000 && !bot.Done(); ++frame) {
            // Two frames together last 1/60 + 1/24, about 0.058 seconds, against 0.033 at the
            // header's frame time. A replay that used only the header's time would fall behind
            // from the second frame on.
            const float dt = frame % 2 == 0 ? 1.0f / 60.0f : 1.0f / 24.0f;
            bot.BeforeFrame(scene);
            const glm::vec2 screen = scene.screenSize;
            session.Step(dt);
            recorder.RecordFrame(dt, screen, scene.input.FrameEvents());
            bot.AfterFrame(scene);
        }
        // The loop also ends at 6000 frames, so this tells a finished bot from one that ran out of
        // frames.
        ASSERT_TRUE(bot.Done());
        ASSERT_EQ(bot.Won(), 1);
        session.Send(AppEvent::AppPaused);  // as a run ends
        ASSERT_TRUE(recorder.Close());
        Settings::Instance().OpenInMemory();
        (void)SdkRecorder::SetDataDir("");
    }
    const std::string played = ReadFile(tmp / ("played/" + std::string(SdkRecorder::kFileName)));
    bool wonTheStoredLevel = false;
    std::istringstream lines(played);
    for (std::string line; std::getline(lines, line);) {
        const auto record = nlohmann::json::parse(line);
        // The record counts levels one higher than the settings do: stored level 2 is reported as
        // 3. The level is looked up only after the call has matched, because operator[] on a const
        // JSON object requires the key to exist.
        wonTheStoredLevel = wonTheStoredLevel || (record["call"] == "LevelComplete" && record["level"] == 3);
    }
    ASSERT_TRUE(wonTheStoredLevel) << "the stored level 2 was played and won:\n" << played;
    const RunResult replayed = RunBinary("--replay " + (tmp / "run.replay") + " --data-dir " + (tmp / "replayed"));
    ASSERT_EQ(replayed.status, 0) << replayed.output;
    EXPECT_EQ(StoredValues(tmp / "replayed"), StoredValues(tmp / "played"));
    EXPECT_EQ(ReadFile(tmp / ("replayed/" + std::string(SdkRecorder::kFileName))), played);
}

// A recording names its scene by an absolute path and plays back from any folder; an older one,
// which named it relative to where it was made, finds the scene by its fingerprint.
TEST(Replay, ARecordingPlaysBackFromAnyFolder)
{
    TempDir tmp;
    const fs::path sourceRoot = fs::path(BF_CONTENT_DIR).parent_path();
    const fs::path before = fs::current_path();
    {
        ResetGameStatics();
        Log::SetEchoToStderr(false);
        // The relative scene path below resolves only from this folder, so both the session's
        // start and the recorder's opening happen before the switch back.
        fs::current_path(sourceRoot);
        GameSession session;
        SessionOptions s;
        s.contentPath = "content/scene.json";
        s.dataDir = tmp / "played";
        const Result<void> started = session.Start(s);
        ReplayRecorder recorder;
        const Result<void> opened = recorder.Open(tmp / "new.replay", session, 1.0f / 60.0f);
        // The folder is restored before the results are asserted: a failing ASSERT leaves the test
        // at once, and later tests would then run from the wrong folder.
        fs::current_path(before);
        ASSERT_TRUE(started) << started.ErrorText();
        ASSERT_TRUE(opened) << opened.ErrorText();
        for (int frame = 0; frame < 30; ++frame) {
            session.Step(1.0f / 60.0f);
            recorder.RecordFrame(1.0f / 60.0f, session.GetScene().screenSize, {});
        }
        ASSERT_TRUE(recorder.Close());
        Settings::Instance().OpenInMemory();
        (void)SdkRecorder::SetDataDir("");
    }
    const auto header = Replay::Load(tmp / "new.replay");
    ASSERT_TRUE(header) << header.ErrorText();
    EXPECT_EQ(header->content, (sourceRoot / "content/scene.json").lexically_normal().string());

    const auto fingerprint = Replay::ContentFingerprint(kScene);
    ASSERT_TRUE(fingerprint);
    // A header with a relative scene path and the true fingerprint. The stream is a temporary, so
    // the file is flushed and closed at the end of this statement, before the program reads it.
    std::ofstream(tmp / "old.replay")
        << R"({"replay":"bridgefront","version":1,"seed":1,"dt":0.0166666675,"screen":[540,960],"level":null,)"
        << R"("content":"content/scene.json","contentHash":")" << *fingerprint << R"(","settings":{}})" "\n"
        << "{\"end\":30}\n";
    for (const char* name : {"new.replay", "old.replay"}) {
        SCOPED_TRACE(name);
        // The program is started from the temporary folder, where "content/scene.json" leads
        // nowhere, so the older recording can succeed only through its fingerprint. Its error
        // output is joined to the normal output for the failure message.
        const std::string command = "cd " + tmp.Path() + " && " + std::string(BF_BINARY) + " --replay " + (tmp / name) +
                                    " --data-dir " + (tmp / (std::string(name) + ".data")) + " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string output;
        std::array<char, 512> buffer{};
        // The output is read to its end before pclose, so the program can neither block on a full
        // pipe nor lose its reader while still writing.
        while (fgets(buffer.data(), int(buffer.size()), pipe)) {
            output += buffer.data();
        }
        const int status = pclose(pipe);
        // The exit code means something only if the program exited by itself, so WIFEXITED is
        // tested first; death by a signal fails too.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    }
}

// A recording cannot make a replay run for ever or cost more memory than a line: the frame count, the
// file and each line are bounded, and what is no regular file is refused before it is read.
TEST(Replay, AHugeOrEndlessRecordingIsRefusedCheaply)
{
    TempDir tmp;
    const std::string header =
        R"({"replay":"bridgefront","version":1,"seed":4,"dt":0.0166666675,"screen":[540,960],"level":null,)"
        R"("content":"content/scene.json","contentHash":"00","settings":{}})";
    // Parsing alone does not compare the fingerprint with a scene, so the made-up "00" in the
    // header does no harm here.
    const auto parsed = [&](const std::string& text) { return Replay::Parse("r", text).ErrorText(); };
    // 1099511627776 is 2 to the power of 40. Its low 32 bits are all zero, so a reader that cut it
    // to 32 bits would see 0 and let it pass.
    EXPECT_EQ(parsed(header + "\n{\"end\":1099511627776}\n"), "r: line 2: end: expected the number of frames, at most 10000000\n");
    EXPECT_EQ(parsed(header + "\n{\"end\":10000001}\n"), "r: line 2: end: expected the number of frames, at most 10000000\n");
    EXPECT_EQ(parsed(header + "\n{\"frame\":1099511627776}\n{\"end\":3}\n"), "r: line 2: frame: expected a frame number\n");
    EXPECT_TRUE(Replay::Parse("r", header + "\n{\"end\":10000000}\n")) << "the bound itself is taken";

    const std::string spaces = tmp / "spaces.replay";
    // 8 MiB without a line break: below the 64 MiB limit for the file, so it is the 64 KiB limit
    // for a line that must stop it.
    std::ofstream(spaces) << std::string(8 << 20, ' ');
    EXPECT_EQ(Replay::Load(spaces).ErrorText(), spaces + ": line 1: longer than 64 KiB: not a line of a recording\n");
    const std::string sparse = tmp / "sparse.replay";
    // The first line is a valid header, so only the size of the file can be the reason for the
    // refusal.
    std::ofstream(sparse) << header << "\n";
    ASSERT_EQ(truncate(sparse.c_str(), off_t(1) << 30), 0);  // a gigabyte, without the disk
    EXPECT_EQ(Replay::Load(sparse).ErrorText(), sparse + ": too large for a recording (at most 64 MiB)\n");
    // Opening a FIFO for reading normally blocks until somebody writes to it, and /dev/zero never
    // ends. The kind of file therefore has to be checked first, or this test would hang.
    const std::string fifo = tmp / "run.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(Replay::Load(fifo).ErrorText(), fifo + ": not a regular file\n");
    EXPECT_EQ(Replay::Load("/dev/zero").ErrorText(), "/dev/zero: not a regular file\n");
}

// Writes a header, one frame and the end line, parses them and compares each field. The values are
// picked to be hard to carry in text: the largest seed, quotes inside a path, a negative setting,
// and floats that are tiny, negative or not exact in decimal.
TEST(Replay, HeaderAndFramesComeBackBitForBit)
{
    Replay r;
    // Above the range of a signed 64-bit integer and far beyond what a double holds exactly, so
    // the seed must be written and read as an unsigned integer.
    r.seed = 18446744073709551615ull;
    r.dt = 1.0f / 3.0f / 10.0f;
    r.screen = {540.0f, 960.5f};
    r.level = 7;
    r.content = "content/scene \"one\".json";
    r.contentHash = "0123456789abcdef";
    r.settings = {{"CoinInHand", -3}, {"level", 2}};
    Replay::Frame f;
    f.index = 12;
    f.dt = 0.1f;
    f.screen = glm::vec2(320.0f, 480.0f);
    f.events = {{PointerAction::Down, {0.1f, 1e-7f}}, {PointerAction::Move, {-3.75f, 1234.5678f}},
                {PointerAction::Up, {270.33333f, 0.0f}}};
    f.appEvents = {AppEvent::AppPaused, AppEvent::PauseKey, AppEvent::FrameRateKey, AppEvent::AppResumed};
    const std::string text = r.HeaderLine() + "\n" + Replay::FrameLine(f) + "\n" + Replay::EndLine(40) + "\n";
    const auto back = Replay::Parse("r", text);
    ASSERT_TRUE(back) << back.ErrorText();
    EXPECT_EQ(back->seed, r.seed);
    // The bytes are compared, since == would also accept a zero of the other sign.
    EXPECT_EQ(std::memcmp(&back->dt, &r.dt, sizeof r.dt), 0);
    EXPECT_EQ(back->screen, r.screen);
    EXPECT_EQ(back->level, r.level);
    EXPECT_EQ(back->content, r.content);
    EXPECT_EQ(back->contentHash, r.contentHash);
    EXPECT_EQ(back->settings, r.settings);
    // The end line gives 40 frames although only frame 12 has a line: a frame without one is still
    // played.
    EXPECT_EQ(back->frameCount, 40);
    ASSERT_EQ(back->frames.size(), 1u);
    const Replay::Frame& g = back->frames[0];
    EXPECT_EQ(g.index, 12);
    EXPECT_EQ(g.dt, f.dt);
    EXPECT_EQ(g.screen, f.screen);
    EXPECT_EQ(g.appEvents, f.appEvents);
    ASSERT_EQ(g.events.size(), f.events.size());
    for (size_t i = 0; i < f.events.size(); ++i) {
        EXPECT_EQ(g.events[i].action, f.events[i].action);
        EXPECT_EQ(std::memcmp(&g.events[i].position, &f.events[i].position, sizeof(glm::vec2)), 0) << i;
    }
}

// The bot's recording with a pause put in mid-battle, the rest of its input moved on by the paused
// frames: played back, it ends where the recording without the pause ends.
TEST(Replay, ARecordedPauseReplaysToTheSameEnd)
{
    TempDir tmp;
    const RunResult recorded = RunBinary("--headless --autoplay --levels 1 --seed 5 --content " + kScene +
                                         " --data-dir " + (tmp / "played") + " --record " + (tmp / "run.replay") +
                                         " --audio-dump " + (tmp / "played.wav"));
    ASSERT_EQ(recorded.status, 0) << recorded.output;
    auto replay = Replay::Load(tmp / "run.replay");
    ASSERT_TRUE(replay) << replay.ErrorText();
    // A second after the bot let go of its stroke, the frame with the most moves before it.
    int64_t release = -1;
    // Adds up over the whole recording and is never reset, so the first Up after more than 20
    // moves in all marks the end of the stroke.
    size_t moves = 0;
    for (const Replay::Frame& f : replay->frames) {
        for (const PointerEvent& e : f.events) {
            moves += e.action == PointerAction::Move;
            if (e.action == PointerAction::Up && moves > 20 && release < 0) {
                release = f.index;
            }
        }
    }
    ASSERT_GE(release, 0);
    const int64_t pauseAt = release + 60;
    constexpr int64_t kPausedFrames = 300;
    // Esc before game frame `pauseAt`, and again when the paused frames are over: that frame runs the
    // game frame `pauseAt` with whatever input it had.
    std::vector<Replay::Frame> frames;
    // With the release at frame 240, `pauseAt` is 300. The press goes to frame 300, the resume to
    // frame 600 together with the input frame 300 had, and an old frame 310 becomes 610.
    Replay::Frame press;
    press.index = pauseAt;
    press.appEvents = {AppEvent::PauseKey};
    Replay::Frame resume;
    resume.index = pauseAt + kPausedFrames;
    resume.appEvents = {AppEvent::PauseKey};
    // Each frame is copied, because its index may be changed below while the loaded recording
    // stays as it was.
    for (Replay::Frame f : replay->frames) {
        if (f.index < pauseAt) {
            frames.push_back(f);
            continue;
        }
        // The press goes in just before the first frame at or after the pause, which keeps the
        // indices rising as the parser demands. An index of -1 marks it as already placed.
        if (press.index >= 0) {
            frames.push_back(press);
            press.index = -1;
        }
        // This frame is not written under its old index. Its input, time and screen size move into
        // the resume frame, which follows before the next later frame or after the loop.
        if (f.index == pauseAt) {
            resume.events = f.events;
            resume.dt = f.dt;
            resume.screen = f.screen;
            continue;
        }
        if (resume.index >= 0) {
            frames.push_back(resume);
            resume.index = -1;
        }
        f.index += kPausedFrames;
        frames.push_back(f);
    }
    ASSERT_GT(replay->frameCount, pauseAt + 30) << "the battle is still on when the pause comes";
    if (press.index >= 0) {
        frames.push_back(press);  // no input after the stroke: the rest of the run only watches
    }
    // Likewise for the resume frame if no recorded frame came after the pause; it has to follow
    // the press to keep the order.
    if (resume.index >= 0) {
        frames.push_back(resume);
    }
    std::ofstream out(tmp / "paused.replay");
    out << replay->HeaderLine() << '\n';
    for (const Replay::Frame& f : frames) {
        out << Replay::FrameLine(f) << '\n';
    }
    // The end line counts paused frames too. With the old count the replay would stop 300 frames
    // short of the recorded end.
    out << Replay::EndLine(replay->frameCount + kPausedFrames) << '\n';
    // Closed explicitly, so that the whole file is on disk before the program opens it.
    out.close();

    const RunResult replayed = RunBinary("--replay " + (tmp / "paused.replay") + " --data-dir " + (tmp / "replayed") +
                                         " --audio-dump " + (tmp / "replayed.wav"));
    ASSERT_EQ(replayed.status, 0) << replayed.output;
    EXPECT_EQ(StoredValues(tmp / "replayed"), StoredValues(tmp / "played"));
    // The paused frames made no sound, and the rest is the recorded run's, sample for sample.
    const std::string played = ReadFile(tmp / "played.wav");
    // Rules out a match between two files that are empty or hold little more than a header.
    EXPECT_GT(played.size(), 48000u);
    EXPECT_TRUE(ReadFile(tmp / "replayed.wav") == played);
    EXPECT_EQ(ReadFile(tmp / ("replayed/" + std::string(SdkRecorder::kFileName))),
              ReadFile(tmp / ("played/" + std::string(SdkRecorder::kFileName))));
}

// Every kind of damage a replay file can have is refused with the line it is on, never played.
TEST(Replay, AMalformedFileIsRefusedWithItsLine)
{
    const std::string header =
        R"({"replay":"bridgefront","version":1,"seed":4,"dt":0.0166666675,"screen":[540,960],"level":null,)"
        R"("content":"content/scene.json","contentHash":"00","settings":{}})";
    // `expected` is only the beginning of the error text, so a case can leave out the wording that
    // follows.
    struct Case {
        const char* what;
        std::string text;
        const char* expected;
    };
    const Case cases[] = {
        {"empty", "", "r: empty"},
        {"not json", "hello\n", "r: line 1: not a line of JSON"},
        {"not a replay", R"({"frames":[]})" "\n", "r: line 1: not a Bridgefront replay"},
        {"other version", R"({"replay":"bridgefront","version":9})" "\n", "r: line 1: version"},
        {"negative seed", R"({"replay":"bridgefront","version":1,"seed":-4})" "\n", "r: line 1: seed"},
        {"frame time of none", header.substr(0, header.find("0.0166666675")) + "0" +
                                       header.substr(header.find("0.0166666675") + 12) + "\n{\"end\":3}\n",
         "r: line 1: dt: out of range"},
        {"unknown pointer action", header + "\n{\"frame\":2,\"events\":[[\"tap\",1,2]]}\n{\"end\":5}\n",
         "r: line 2: events: unknown pointer action \"tap\""},
        {"event without a position", header + "\n{\"frame\":2,\"events\":[[\"down\",1]]}\n{\"end\":5}\n", "r: line 2: events"},
        {"position not finite", header + "\n{\"frame\":2,\"events\":[[\"down\",1e999,2]]}\n{\"end\":5}\n",
         "r: line 2: not a line of JSON"},
        {"frames out of order", header + "\n{\"frame\":4}\n{\"frame\":3}\n{\"end\":9}\n", "r: line 3: frame 3 comes after frame 4"},
        {"frame past the end", header + "\n{\"frame\":9}\n{\"end\":9}\n", "r: line 3: end: frame 9 lies beyond"},
        {"cut short", header + "\n{\"frame\":2}\n", "r: the end line is missing"},
        {"something after the end", header + "\n{\"end\":9}\n{\"frame\":10}\n", "r: line 3: nothing may follow the end line"},
        {"unknown key", header + "\n{\"frame\":2,\"speed\":3}\n{\"end\":9}\n", "r: line 2: unknown key \"speed\""},
        {"unknown app event", header + "\n{\"frame\":2,\"app\":[\"pause\"]}\n{\"end\":9}\n",
         "r: line 2: app: unknown app event \"pause\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto replay = Replay::Parse("r", c.text);
        ASSERT_FALSE(replay);
        const std::string error = replay.ErrorText();
        // Finding the text at position 0 with rfind is a test for a prefix: it looks nowhere else
        // in the error.
        EXPECT_EQ(error.rfind(c.expected, 0), 0u) << "got: " << error;
    }
}

// Gives the program three recordings it must refuse with status 2, for a broken header, a
// different scene and a data folder in use, and then one that it must play.
TEST(Replay, TheProgramRefusesABadRecordingWithExitStatus2)
{
    TempDir tmp;
    // The JSON object breaks off after "dt", so the very first line is already unreadable.
    std::ofstream(tmp / "garbage.replay") << "{\"replay\":\"bridgefront\",\"version\":1,\"seed\":1,\"dt\":\n";
    const RunResult garbage = RunBinary("--headless --replay " + (tmp / "garbage.replay"));
    EXPECT_EQ(garbage.status, 2);
    EXPECT_NE(garbage.output.find("garbage.replay: line 1: not a line of JSON"), std::string::npos) << garbage.output;

    // A recording of other content: its fingerprint gives it away.
    const auto fingerprinted = Replay::ContentFingerprint(kScene);
    ASSERT_TRUE(fingerprinted) << fingerprinted.ErrorText();
    const std::string fingerprint = *fingerprinted;
    // The path leads to the real scene and only the hash is wrong. It is "0", or "1" should the
    // fingerprint itself be "0", so it can never match by accident.
    std::ofstream(tmp / "other.replay")
        << R"({"replay":"bridgefront","version":1,"seed":1,"dt":0.0166666675,"screen":[540,960],"level":null,)"
        << "\"content\":\"" << kScene << "\",\"contentHash\":\"" << (fingerprint == "0" ? "1" : "0") << "\",\"settings\":{}}\n"
        << "{\"end\":10}\n";
    const RunResult other = RunBinary("--headless --replay " + (tmp / "other.replay"));
    EXPECT_EQ(other.status, 2);
    EXPECT_NE(other.output.find("recorded with another scene file"), std::string::npos) << other.output;

    // A data folder with someone's progress in it is not played into.
    std::ofstream(tmp / "good.replay")
        << R"({"replay":"bridgefront","version":1,"seed":1,"dt":0.0166666675,"screen":[540,960],"level":null,)"
        << "\"content\":\"" << kScene << "\",\"contentHash\":\"" << fingerprint << "\",\"settings\":{}}\n"
        << "{\"end\":10}\n";
    fs::create_directories(tmp / "used");
    // One letter is no database, so the refusal must rest on the file being there and not on its
    // content. The check further down makes sure that the letter is still there untouched.
    std::ofstream(tmp / "used/settings.db") << "x";
    const RunResult used = RunBinary("--headless --replay " + (tmp / "good.replay") + " --data-dir " + (tmp / "used"));
    EXPECT_EQ(used.status, 2);
    EXPECT_NE(used.output.find("already holds settings.db"), std::string::npos) << used.output;
    EXPECT_EQ(ReadFile(tmp / "used/settings.db"), "x");

    // The same recording runs in an unused folder, which shows that the refusal above was due to
    // the folder and not to the recording.
    const RunResult good = RunBinary("--headless --replay " + (tmp / "good.replay") + " --data-dir " + (tmp / "fresh"));
    EXPECT_EQ(good.status, 0) << good.output;
}

}  // namespace
}  // namespace bf
