#pragma once
#include <cstdint>
#include <functional>
#include <span>

namespace bf {

// The device's vibration motor, where it has one. The app gives the output: the browser build the
// page's navigator.vibrate, the desktop none, and then nothing vibrates and IsAvailable is false.
class Haptics {
public:
    // A pattern is on, off, on, ... in milliseconds, as navigator.vibrate takes it.
    using Output = std::function<void(std::span<const int32_t> patternMilliseconds)>;

    static void SetOutput(Output output);  // an empty function: no motor
    static bool IsAvailable();
    static void Vibrate(std::span<const int32_t> patternMilliseconds);
};

}  // namespace bf
