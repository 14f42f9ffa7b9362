#pragma once
#include <cstdint>

namespace bf {

// A handle to one playing sound: slot index plus generation. Once the sound ends, is stopped or loses
// its slot to another sound, the handle reads as no voice, and calls through it do nothing.
struct VoiceId {
    uint32_t index = 0;
    uint32_t generation = 0;  // zero: no voice

    bool IsNone() const { return generation == 0; }
    friend bool operator==(const VoiceId&, const VoiceId&) = default;
};

}  // namespace bf
