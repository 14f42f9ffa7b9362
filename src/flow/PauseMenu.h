#pragma once
#include <vector>

#include "platform/core/Behaviour.h"

namespace bf {

// The pause panel (Resume, Settings) and the settings panel behind the HUD's gear. Either panel
// pauses the game while it shows: the clock, the routines, the physics and the sound stand still and
// the game carries on exactly where it stood when the last one closes. Esc and P on the desktop and
// the app's pause hook (a hidden browser tab) pause it too.
class PauseMenu final : public BehaviourOf<PauseMenu> {
public:
    static constexpr const char* kTypeName = "PauseMenu";

    Ref<Object> panelPause;
    Ref<Object> panelSettings;
    std::vector<Ref<Object>> settingRows;  // top down; each with a SettingRow
    float rowSpacing = 110.0f;             // pixels from one row's centre to the next
    float firstRowOffset = 150.0f;         // pixels above the settings panel's centre, of the first row

    void Fields(FieldVisitor& v) override
    {
        v("panelPause", panelPause);
        v("panelSettings", panelSettings);
        v("settingRows", settingRows);
        v("rowSpacing", rowSpacing);
        v("firstRowOffset", firstRowOffset);
    }

    // The scene's pause menu, if its HUD has one.
    static PauseMenu* Find(const Scene& scene);

    void Pause();           // shows the pause panel
    void Resume();          // closes whatever shows and lets the game go on
    void OpenSettings();    // from the gear, or from the pause panel
    void CloseSettings();   // back to the pause panel it came from, or to the game
    void TogglePause();     // Esc and P: a step back when a panel shows, else pause
    bool IsOpen() const;

    void OnApplicationPause(bool paused) override;

private:
    void LayOutRows();

    bool isSettingsFromPause = false;
};

}  // namespace bf
