#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace bf {

// What the app hands the game besides the pointer. Each is recorded with the frame it went into, so
// a replay pauses (and so shifts the game) exactly where the recorded run did.
enum class AppEvent : int32_t {
    PauseKey = 0,      // Esc or P: pause, or a step back out of the pause and settings panels
    FrameRateKey = 1,  // F3: the frame-rate read-out on or off
    AppPaused = 2,     // the app's pause hook: the window lost focus, the browser tab was hidden
    AppResumed = 3,
};

// The names recordings use: "pauseKey", "frameRateKey", "appPaused", "appResumed".
std::string_view NameOf(AppEvent event);
std::optional<AppEvent> AppEventNamed(std::string_view name);

}  // namespace bf
