/*
 * Turns the command line into AppOptions and hands them to the one run they select. Parsing has
 * two stages: CLI11 sorts out the flags and stores the plain ones directly, then the OptionValues
 * readers check the numeric ones, which were kept as text. A status returned by ParseCommandLine
 * ends the program there; otherwise RunApp picks between content check, sound rendering,
 * benchmark, headless play and window.
 */
#include "app/App.h"

#include <chrono>
#include <cstdio>
#include <iostream>

#include <CLI/CLI.hpp>

#include "app/AppOptions.h"
#include "app/HeadlessRuns.h"
#include "app/RenderSounds.h"
#include "app/WindowModule.h"
#include "flow/GameComponents.h"
#include "platform/content/SceneContent.h"
#include "platform/content/SceneSetup.h"
#include "session/GameFiles.h"
#include "session/OptionValues.h"

namespace bf {
namespace {

// Both are 2, so the exit status alone does not tell a bad scene file from a bad option value; the
// text on the error stream does.
constexpr int kExitContentError = 2;
constexpr int kExitBadOption = 2;

int ValidateContent(const AppOptions& options)
{
    RegisterPlatformComponents();
    RegisterGameComponents();
    // The path given to --validate-content wins, then the one of --content, then the game's own
    // scene. So --validate-content --content a.json checks a.json.
    const std::string path = !options.validateFile.empty() ? options.validateFile
                             : !options.content.empty()    ? options.content
                                                           : DefaultScenePath();
    const auto content = SceneContent::Load(path);
    if (content) {
        std::cout << "ok\n";
        return 0;
    }
    std::cerr << content.ErrorText();
    return kExitContentError;
}

}  // namespace

std::optional<int> ParseCommandLine(const std::vector<std::string>& args, AppOptions& options, std::ostream& out,
                                    std::ostream& err)
{
    // The values that must be numbers are taken as text and read by the session's own readers, the
    // ones a page's URL query goes through too, so every fault is one short line naming the flag.
    std::string frames, dt, seed, level, levels, width, height;
    CLI::App cli{"Bridgefront: draw a bridge between two islands and lead your army across."};
    cli.add_flag("--headless", options.headless, "Run without a window (tests, bots, benchmarks)");
    cli.add_option("--frames", frames, "Run this many frames (at most 10000000), then exit");
    cli.add_option("--dt", dt, "Fixed frame time in seconds for headless runs (0.0001 to 0.1)");
    cli.add_option("--seed", seed, "Seed of the random generator (default: the clock)");
    cli.add_option("--data-dir", options.dataDir, "Folder of settings.db and analytics.jsonl");
    cli.add_option("--level", level, "Show the level at this index (0 is the first) instead of the stored progress");
    cli.add_option("--content", options.content, "Scene file to play (default: content/scene.json)");
    cli.add_flag("--autoplay", options.autoplay, "Let the bot play through pointer input");
    cli.add_flag("--probe-crossings", options.probeCrossings,
                 "With --autoplay: first draw a straight stroke across each obstacle of a level (each must be washed away)");
    cli.add_option("--levels", levels, "With --autoplay: stop once this many levels are won");
    cli.add_option("--record", options.record, "Write the seed and every frame's pointer input to FILE");
    cli.add_option("--replay", options.replay, "Play back a recording headless");
    cli.add_option("--screenshot", options.screenshot, "Write the window's image as PNG after the last frame");
    auto* validate = cli.add_option("--validate-content", options.validateFile,
                                    "Check a scene file (default: the game's) and print ok or the errors")
                         ->expected(0, 1);
    // The exclamation mark makes --no-vsync store false in the same field. With neither flag the
    // default from AppOptions stays.
    cli.add_flag("--vsync,!--no-vsync", options.vsync, "Wait for vertical sync (on by default)");
    cli.add_flag("--bench-render", options.benchRender, "Measure frame times of the heaviest battle");
    cli.add_option("--audio-dump", options.audioDump,
                   "Write what the mixer played to FILE, a 16-bit WAV, and the sounds asked for to its name with .events.jsonl");
    cli.add_option("--render-sounds", options.renderSounds,
                   "Render every sound of the scene file to DIR/NAME.wav and print its length and peak");
    cli.add_option("--width", width, "Window width in pixels (64 to 8192)");
    cli.add_option("--height", height, "Window height in pixels (64 to 8192)");
    // Holds pointers into the strings of args, so args must stay unchanged until the parse is
    // over.
    std::vector<const char*> argv;
    for (const std::string& arg : args) {
        argv.push_back(arg.c_str());
    }
    try {
        cli.parse(int(argv.size()), argv.data());
    } catch (const CLI::ParseError& e) {
        // CLI11 throws for --help as well as for real faults; exit tells them apart and picks the
        // stream and the status.
        return cli.exit(e, out, err);
    }
    Errors faults;
    auto read = [&](CLI::Option* given, auto parse, auto& into) {
        // A flag that was not given keeps its default, so without --frames the value stays -1. Its
        // empty text must not reach the reader, which would take it for a number typed wrong.
        if (given->count() == 0) {
            return;
        }
        auto value = parse();
        if (value) {
            into = *value;
        } else {
            // One error per flag, but the reading goes on, so --frames x --seed y reports both in
            // one go. The field of a faulty flag is left as it was.
            faults.push_back(value.GetErrors().front());
        }
    };
    read(cli.get_option("--frames"), [&] { return OptionValues::Frames(frames); }, options.frames);
    read(cli.get_option("--dt"), [&] { return OptionValues::FrameSeconds(dt); }, options.dt);
    read(cli.get_option("--seed"), [&] { return OptionValues::Seed(seed); }, options.seed);
    read(cli.get_option("--level"), [&] { return OptionValues::Level(level); }, options.level);
    read(cli.get_option("--levels"), [&] { return OptionValues::LevelsToWin(levels); }, options.levels);
    // One reader serves both window sizes, so it is told which flag to name in its error.
    read(cli.get_option("--width"), [&] { return OptionValues::WindowPixels(width, "--width"); }, options.width);
    read(cli.get_option("--height"), [&] { return OptionValues::WindowPixels(height, "--height"); }, options.height);
    if (!faults.empty()) {
        for (const Error& fault : faults) {
            err << "bridgefront: " << fault.ToString() << '\n';
        }
        // The options are partly filled by now, so a caller that gets a status must not run with
        // them.
        return kExitBadOption;
    }
    // The path is optional, so an empty validateFile does not show whether the flag was given;
    // only the count does.
    options.validate = validate->count() > 0;
    return std::nullopt;
}

int RunApp(const AppOptions& options)
{
    // The first match wins, so the order is the precedence: --validate-content with --headless
    // only checks the file, and --bench-render with --headless still runs the benchmark.
    if (options.validate) {
        return ValidateContent(options);
    }
    if (!options.renderSounds.empty()) {
        return RunRenderSounds(options);
    }
    if (options.benchRender) {
        return RunWithWindow(WindowRun::BenchRender, options);
    }
    // A replay runs headless even without --headless.
    if (options.headless || !options.replay.empty()) {
        return RunHeadlessPlay(options);
    }
    return RunWithWindow(WindowRun::Game, options);
}

int RunApp(int argc, char** argv)
{
    AppOptions options;
    if (const std::optional<int> exit = ParseCommandLine({argv, argv + argc}, options, std::cout, std::cerr)) {
        return *exit;
    }
    options.endProcessWhenDone = true;
    return RunApp(options);
}

}  // namespace bf
