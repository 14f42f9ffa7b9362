#pragma once
#include <cstdint>

namespace bf {

// The one format every sound in the game is made and mixed in. A "sample" below is one instant of
// sound: a single value in a mono effect, a left/right pair in the stereo mix.
inline constexpr int32_t kAudioSampleRateHz = 48000;
inline constexpr int32_t kAudioChannelCount = 2;  // the mix and the device: interleaved left, right

}  // namespace bf
