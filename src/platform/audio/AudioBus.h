#pragma once
#include <cstdint>

namespace bf {

// Each voice plays into one bus; each bus has its own gain and its own on/off, which the settings
// panel's "sound effects" and "music" rows drive.
enum class AudioBus : int32_t {
    Effects = 0,
    Music = 1,
};

inline constexpr int32_t kAudioBusCount = 2;

}  // namespace bf
