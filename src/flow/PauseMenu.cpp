#include "flow/PauseMenu.h"

#include "flow/PlayerSettings.h"
#include "flow/SettingRow.h"
#include "platform/core/Scene.h"
#include "platform/ui/UIRect.h"

namespace bf {
namespace {

bool Showing(const Ref<Object>& panel) { return panel && panel->ActiveSelf(); }

void Show(const Ref<Object>& panel, bool shown)
{
    if (Object* p = panel.Get()) {
        p->SetActive(shown);
    }
}

}  // namespace

PauseMenu* PauseMenu::Find(const Scene& scene)
{
    for (const auto& o : scene.Objects()) {
        if (auto* menu = o->GetComponent<PauseMenu>(); menu && o->ActiveInHierarchy() && !o->IsTemplate()) {
            return menu;
        }
    }
    return nullptr;
}

bool PauseMenu::IsOpen() const { return Showing(panelPause) || Showing(panelSettings); }

void PauseMenu::Pause()
{
    Show(panelSettings, false);
    Show(panelPause, true);
    GetScene().Pause();
}

void PauseMenu::Resume()
{
    Show(panelPause, false);
    Show(panelSettings, false);
    GetScene().Resume();
}

void PauseMenu::OpenSettings()
{
    isSettingsFromPause = Showing(panelPause);
    Show(panelPause, false);
    // Laid out and filled before the panel shows: its rows are shown while the game, and with it every
    // Start and Update, stands still.
    LayOutRows();
    Show(panelSettings, true);
    GetScene().Pause();
}

void PauseMenu::CloseSettings()
{
    Show(panelSettings, false);
    if (isSettingsFromPause) {
        Show(panelPause, true);
    } else {
        GetScene().Resume();
    }
}

void PauseMenu::TogglePause()
{
    if (Showing(panelSettings)) {
        CloseSettings();
    } else if (Showing(panelPause)) {
        Resume();
    } else {
        Pause();
    }
}

void PauseMenu::OnApplicationPause(bool paused)
{
    // Back from the background, the game stays paused behind its panel until the player is ready.
    if (paused && !IsOpen()) {
        Pause();
    }
}

void PauseMenu::LayOutRows()
{
    float y = firstRowOffset;
    for (const Ref<Object>& ref : settingRows) {
        Object* row = ref.Get();
        auto* setting = row ? row->GetComponent<SettingRow>() : nullptr;
        if (!setting) {
            continue;
        }
        // A row of something this device cannot do (vibration on the desktop) is left out, and the
        // rows below move up into its place.
        const bool available = PlayerSettings::IsAvailable(setting->key);
        row->SetActive(available);
        if (!available) {
            continue;
        }
        if (auto* rect = row->GetComponent<UIRect>()) {
            rect->offset.y = y;
        }
        setting->Refresh();
        y -= rowSpacing;
    }
}

}  // namespace bf
