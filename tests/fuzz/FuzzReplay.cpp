// libFuzzer target: any bytes as a recording, through the replay reader.
#include <cstddef>
#include <cstdint>
#include <string>

#include "session/Replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto replay = bf::Replay::Parse("fuzz.replay", text);
    if (replay) {
        // What was read writes back out the way the recorder writes it.
        (void)replay->HeaderLine();
        for (const bf::Replay::Frame& frame : replay->frames) {
            (void)bf::Replay::FrameLine(frame);
        }
    } else {
        (void)replay.ErrorText();
    }
    return 0;
}
