#pragma once
#include <string>

#include "platform/core/Component.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace bf {

// One row of the settings panel: a switch bound to a player setting by its key. Its button (on the
// same object, bound to "SettingRow.Toggle") flips the stored choice and makes it take effect at once.
class SettingRow final : public ComponentOf<SettingRow> {
public:
    static constexpr const char* kTypeName = "SettingRow";
    static constexpr const char* kToggleAction = "SettingRow.Toggle";

    std::string key;                           // one of PlayerSettings' keys
    Ref<Image> switchTrack;                    // coloured by the choice
    Ref<Object> switchKnob;                    // a UIRect that sits at the track's right end when on
    Ref<Text> txtState;                        // "ON" or "OFF"; may be none
    glm::vec4 onColor{0.22f, 0.74f, 0.32f, 1.0f};
    glm::vec4 offColor{0.62f, 0.65f, 0.72f, 1.0f};

    void Fields(FieldVisitor& v) override
    {
        v("key", key);
        v("switchTrack", switchTrack);
        v("switchKnob", switchKnob);
        v("txtState", txtState);
        v("onColor", onColor);
        v("offColor", offColor);
    }

    // Shows the stored choice. Rows are shown while the game is paused, when no Start runs: whoever
    // shows them calls this.
    void Refresh();
    void Toggle();
};

}  // namespace bf
