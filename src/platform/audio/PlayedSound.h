#pragma once
#include <cstdint>
#include <string>

namespace bf {

// One sound the game asked for, as the mix placed it: for tests and tools that look for it in a dump.
struct PlayedSound {
    std::string name;
    uint64_t frame = 0;        // the scene frame that asked
    int64_t startSample = 0;   // the first sample of the mix it sounds on
    float pan = 0.0f;
    float rate = 1.0f;
    float gain = 1.0f;
    bool audible = true;       // false: refused (effects off, or the game paused); nothing was mixed
};

}  // namespace bf
