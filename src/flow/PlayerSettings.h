#pragma once
#include <cstdint>
#include <span>
#include <string_view>

namespace bf {

class Scene;

// One of the player's own choices: a row of the settings panel, stored as 0 or 1 under its key next
// to the game's progress.
struct PlayerSetting {
    const char* key;
    bool defaultOn;
    bool (*isAvailable)();  // whether this device can do it at all; a row it cannot is not shown
};

// The settings panel's choices and where each takes effect. A new row is a line in the table (in the
// .cpp), a row in the HUD content naming its key, and its effect in Apply or where it is used.
class PlayerSettings {
public:
    static constexpr const char* kSoundEffects = "SoundEffects";
    static constexpr const char* kMusic = "Music";
    static constexpr const char* kVibration = "Vibration";
    static constexpr const char* kShowFPS = "ShowFPS";
    // No screen shake or hit flash, a battle camera that holds still, shorter camera blends.
    static constexpr const char* kReducedMotion = "ReducedMotion";
    static constexpr float kReducedMotionBlendScale = 0.35f;

    static std::span<const PlayerSetting> All();
    static const PlayerSetting* Find(std::string_view key);

    // The stored choice, or the setting's default while nothing is stored (or a value other than 0 or
    // 1 is, as a damaged store might hold).
    static bool IsOn(std::string_view key);
    static void SetOn(std::string_view key, bool on);
    static bool IsAvailable(std::string_view key);

    // Makes the stored choices take effect in a scene: the sound buses, the frame-rate read-out and the
    // camera blends.
    static void Apply(Scene& scene);

    // A vibration pattern (on, off, on, ... in ms), if the device has a motor and the player wants it.
    static void Vibrate(std::span<const int32_t> patternMilliseconds);
};

}  // namespace bf
