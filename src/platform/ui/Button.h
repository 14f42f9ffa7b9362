#pragma once
#include <functional>
#include <string>

#include "platform/core/Component.h"

namespace bf {

class Scene;

// A control bound by name to a public operation, such as "Menu.Restart", that the code above the engine registers. A click is a press
// and a release both inside the button's rectangle.
class Button final : public ComponentOf<Button> {
public:
    static constexpr const char* kTypeName = "Button";

    std::string onClick;
    bool interactable = true;

    void Fields(FieldVisitor& v) override
    {
        v("onClick", onClick);
        v("interactable", interactable);
    }

    using Action = std::function<void(Scene&)>;
    // An operation that needs to know which control was pressed: one of many alike (a settings row).
    using ControlAction = std::function<void(Button& pressed)>;
    static void RegisterAction(const std::string& name, Action action);
    static void RegisterControlAction(const std::string& name, ControlAction action);
    static bool HasAction(const std::string& name);
    // Runs a scene operation by name; false when none of that name is registered (a control action
    // cannot run without its control).
    static bool Invoke(Scene& scene, const std::string& name);
    // Runs what a click on this button asks for; false when nothing is bound to its onClick.
    bool Click();
};

}  // namespace bf
