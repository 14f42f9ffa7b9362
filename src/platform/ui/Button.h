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
    static void RegisterAction(const std::string& name, Action action);
    static bool HasAction(const std::string& name);
    static bool Invoke(Scene& scene, const std::string& name);
};

}  // namespace bf
