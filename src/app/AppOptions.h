#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace bf {

struct AppOptions {
    bool headless = false;
    int64_t frames = -1;  // -1: until the window closes (or the bot is done)
    double dt = 1.0 / 60.0;
    std::optional<uint64_t> seed;
    std::string dataDir;
    std::optional<int32_t> level;
    std::string content;
    bool autoplay = false;
    int32_t levels = 0;  // with --autoplay: stop after this many won levels
    bool probeCrossings = false;  // with --autoplay: first try a straight stroke across each obstacle
    std::string record;
    std::string replay;
    std::string screenshot;
    bool validate = false;
    std::string validateFile;
    bool vsync = true;
    bool benchRender = false;
    std::string audioDump;     // a WAV of what the mixer played, and its events beside it
    std::string renderSounds;  // a folder for the scene file's sounds, one WAV each
    int width = 540;
    int height = 960;
    // Set by the program's main only: a headless run that is done ends the process itself, with what
    // outlives it closed properly and the rest left to the process's exit (see HeadlessRuns.h).
    bool endProcessWhenDone = false;
};

}  // namespace bf
