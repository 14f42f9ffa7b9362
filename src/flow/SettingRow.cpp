#include "flow/SettingRow.h"

#include "flow/PlayerSettings.h"
#include "platform/core/Scene.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UiSystem.h"

namespace bf {
namespace {

constexpr float kKnobInsetPixels = 4.0f;  // between the knob and the end of its track

}  // namespace

void SettingRow::Refresh()
{
    const bool on = PlayerSettings::IsOn(key);
    if (Image* track = switchTrack.Get()) {
        track->color = on ? onColor : offColor;
    }
    if (txtState) {
        txtState->text = on ? "ON" : "OFF";
    }
    auto* knob = switchKnob ? switchKnob->GetComponent<UIRect>() : nullptr;
    if (knob) {
        // The knob is anchored at the middle of its track; it moves to one end or the other.
        const auto* track = switchTrack ? switchTrack->GetObject().GetComponent<UIRect>() : nullptr;
        const float travel = track ? (track->size.x - knob->size.x) * 0.5f - kKnobInsetPixels : 0.0f;
        knob->anchor = {0.5f, 0.5f, 0.0f};
        knob->offset.x = on ? travel : -travel;
        UiSystem::LayoutOne(*knob, GetScene().screenSize);
    }
}

void SettingRow::Toggle()
{
    PlayerSettings::SetOn(key, !PlayerSettings::IsOn(key));
    PlayerSettings::Apply(GetScene());
    Refresh();
}

}  // namespace bf
