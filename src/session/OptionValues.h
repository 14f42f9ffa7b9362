#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/Result.h"

namespace bf {

// The values of a run's options, read from text and checked in one place, whether the text comes from
// a command line or a page's URL query (`?level=3&seed=1`). Each reader takes the text and the name the
// option goes by there, and its fault names the option in a short line: "--seed: expected a whole
// number from 0 to 18446744073709551615". Only whole decimal text is taken: no sign where none is
// allowed, no spaces, no trailing letters, nothing empty.
class OptionValues {
public:
    // However a run is driven, it ends: this many frames at most (a day at 60 frames a second, more
    // than any campaign of the bot takes), in a run of its own and in a replay alike.
    static constexpr int64_t kMaxFrames = 10'000'000;
    static constexpr double kMinFrameSeconds = 1e-4;
    static constexpr double kMaxFrameSeconds = 0.1;  // the engine counts no more of a frame
    static constexpr int kMinWindowPixels = 64;
    static constexpr int kMaxWindowPixels = 8192;

    static Result<uint64_t> Seed(std::string_view text, std::string_view option = "--seed");
    // A level index; whether the content has that many levels is the session's to say.
    static Result<int32_t> Level(std::string_view text, std::string_view option = "--level");
    static Result<int64_t> Frames(std::string_view text, std::string_view option = "--frames");
    static Result<double> FrameSeconds(std::string_view text, std::string_view option = "--dt");
    // How many won levels end an autoplay run.
    static Result<int32_t> LevelsToWin(std::string_view text, std::string_view option = "--levels");
    static Result<int> WindowPixels(std::string_view text, std::string_view option);
};

}  // namespace bf
