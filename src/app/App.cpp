#include "app/App.h"

#include <chrono>
#include <cstdio>
#include <iostream>

#include <CLI/CLI.hpp>

#include "app/AppOptions.h"
#include "app/BenchRender.h"
#include "app/HeadlessRuns.h"
#include "app/RenderSounds.h"
#include "app/WindowedRun.h"
#include "flow/GameComponents.h"
#include "platform/content/SceneContent.h"
#include "platform/content/SceneSetup.h"
#include "session/GameFiles.h"

namespace bf {
namespace {

constexpr int kExitContentError = 2;

int ValidateContent(const AppOptions& options)
{
    RegisterPlatformComponents();
    RegisterGameComponents();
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
    CLI::App cli{"Bridgefront: draw a bridge between two islands and lead your army across."};
    cli.add_flag("--headless", options.headless, "Run without a window (tests, bots, benchmarks)");
    cli.add_option("--frames", options.frames, "Run this many frames, then exit")->check(CLI::NonNegativeNumber);
    cli.add_option("--dt", options.dt, "Fixed frame time in seconds for headless runs")
        ->check(CLI::Range(1e-4, 0.1));
    cli.add_option("--seed", options.seed, "Seed of the random generator (default: the clock)");
    cli.add_option("--data-dir", options.dataDir, "Folder of settings.db and analytics.jsonl");
    cli.add_option("--level", options.level, "Show the level at this index (0 is the first) instead of the stored progress");
    cli.add_option("--content", options.content, "Scene file to play (default: content/scene.json)");
    cli.add_flag("--autoplay", options.autoplay, "Let the bot play through pointer input");
    cli.add_flag("--probe-crossings", options.probeCrossings,
                 "With --autoplay: first draw a straight stroke across each obstacle of a level (each must be washed away)");
    cli.add_option("--levels", options.levels, "With --autoplay: stop once this many levels are won")
        ->check(CLI::PositiveNumber);
    cli.add_option("--record", options.record, "Write the seed and every frame's pointer input to FILE");
    cli.add_option("--replay", options.replay, "Play back a recording headless");
    cli.add_option("--screenshot", options.screenshot, "Write the window's image as PNG after the last frame");
    auto* validate = cli.add_option("--validate-content", options.validateFile,
                                    "Check a scene file (default: the game's) and print ok or the errors")
                         ->expected(0, 1);
    cli.add_flag("--vsync,!--no-vsync", options.vsync, "Wait for vertical sync (on by default)");
    cli.add_flag("--bench-render", options.benchRender, "Measure frame times of the heaviest battle");
    cli.add_option("--audio-dump", options.audioDump,
                   "Write what the mixer played to FILE, a 16-bit WAV, and the sounds asked for to its name with .events.jsonl");
    cli.add_option("--render-sounds", options.renderSounds,
                   "Render every sound of the scene file to DIR/NAME.wav and print its length and peak");
    cli.add_option("--width", options.width, "Window width in pixels")->check(CLI::Range(64, 8192));
    cli.add_option("--height", options.height, "Window height in pixels")->check(CLI::Range(64, 8192));
    std::vector<const char*> argv;
    for (const std::string& arg : args) {
        argv.push_back(arg.c_str());
    }
    try {
        cli.parse(int(argv.size()), argv.data());
    } catch (const CLI::ParseError& e) {
        return cli.exit(e, out, err);
    }
    options.validate = validate->count() > 0;
    return std::nullopt;
}

int RunApp(const AppOptions& options)
{
    if (options.validate) {
        return ValidateContent(options);
    }
    if (!options.renderSounds.empty()) {
        return RunRenderSounds(options);
    }
    if (options.benchRender) {
        return RunBenchRender(options);
    }
    if (options.headless || !options.replay.empty()) {
        return RunHeadlessPlay(options);
    }
    return RunWindowed(options);
}

int RunApp(int argc, char** argv)
{
    AppOptions options;
    if (const std::optional<int> exit = ParseCommandLine({argv, argv + argc}, options, std::cout, std::cerr)) {
        return *exit;
    }
    return RunApp(options);
}

}  // namespace bf
