/*
 * Keeps the table of player choices and turns stored values into effects. Reads go through the
 * table for the default and the device check, then to the settings store, so nothing is cached
 * here. Storing a choice does not push it to the sound, camera or frame-rate display: Apply has to
 * follow.
 */
#include "flow/PlayerSettings.h"

#include <string>

#include "flow/GameManager.h"
#include "flow/SettingRow.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Scene.h"
#include "platform/input/Haptics.h"
#include "platform/render/DrawnView.h"
#include "platform/storage/Settings.h"

namespace bf {
namespace {

bool Always() { return true; }

const PlayerSetting kSettings[] = {
    {PlayerSettings::kSoundEffects, true, Always},
    {PlayerSettings::kMusic, true, Always},
    {PlayerSettings::kVibration, true, Haptics::IsAvailable},
    {PlayerSettings::kShowFPS, false, Always},
    {PlayerSettings::kReducedMotion, false, Always},
};

}  // namespace

std::span<const PlayerSetting> PlayerSettings::All() { return kSettings; }

const PlayerSetting* PlayerSettings::Find(std::string_view key)
{
    // Compares the text, not the pointers, so a key read from scene content matches too.
    for (const PlayerSetting& s : kSettings) {
        if (key == s.key) {
            return &s;
        }
    }
    return nullptr;
}

bool PlayerSettings::IsOn(std::string_view key)
{
    const PlayerSetting* setting = Find(key);
    if (!setting) {
        return false;
    }
    // One query: the camera asks every frame. A missing key reads as the stand-in, neither on nor off.
    constexpr int32_t kNotStored = -1;
    const int32_t value = Settings::Instance().GetInt(std::string(key), kNotStored);
    // A stored 0 or 1 wins; a missing key (-1) or a stray 7 falls back to the default, which is on
    // for Music and off for ShowFPS.
    return value == 0 || value == 1 ? value == 1 : setting->defaultOn;
}

void PlayerSettings::SetOn(std::string_view key, bool on) { Settings::Instance().SetInt(std::string(key), on ? 1 : 0); }

bool PlayerSettings::IsAvailable(std::string_view key)
{
    const PlayerSetting* setting = Find(key);
    return setting && setting->isAvailable();
}

void PlayerSettings::Apply(Scene& scene)
{
    if (AudioSystem* audio = AudioSystem::Of(scene)) {
        audio->SetEffectsOn(IsOn(kSoundEffects));
        audio->SetMusicOn(IsOn(kMusic));
    }
    // The full scale is written back when the choice is off, otherwise the shorter blends would
    // outlast it.
    if (DrawnView* view = DrawnView::Of(scene)) {
        view->SetBlendTimeScale(IsOn(kReducedMotion) ? kReducedMotionBlendScale : 1.0f);
    }
    if (Object* controller = scene.FindWithTag(GameManager::kTag)) {
        if (auto* manager = controller->GetComponent<GameManager>()) {
            manager->ShowFrameRate(IsOn(kShowFPS));
        }
    }
    // A choice changed from elsewhere (F3) shows at once on an open panel.
    for (const auto& o : scene.Objects()) {
        // Refresh only reads the store, so the new value must be stored before Apply runs.
        if (auto* row = o->GetComponent<SettingRow>(); row && o->ActiveInHierarchy()) {
            row->Refresh();
        }
    }
}

void PlayerSettings::Vibrate(std::span<const int32_t> patternMilliseconds)
{
    // The stored choice alone is not enough: it defaults to on even where the device cannot
    // vibrate.
    if (IsAvailable(kVibration) && IsOn(kVibration)) {
        Haptics::Vibrate(patternMilliseconds);
    }
}

}  // namespace bf
