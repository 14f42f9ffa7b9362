/*
 * Keeps one process-wide table from operation names to callables. Click looks up the button's
 * onClick in it, Invoke a name given directly. The lookup happens at each call, so an action may
 * be registered after the button exists, and registering a name again replaces its entry,
 * whichever kind it held.
 */
#include "platform/ui/Button.h"

#include <map>
#include <variant>

namespace bf {
namespace {

using AnyAction = std::variant<Button::Action, Button::ControlAction>;

// Built on the first call, so registration from another file's static initializer finds it ready.
std::map<std::string, AnyAction>& Actions()
{
    static std::map<std::string, AnyAction> actions;
    return actions;
}

}  // namespace

void Button::RegisterAction(const std::string& name, Action action) { Actions()[name] = std::move(action); }

void Button::RegisterControlAction(const std::string& name, ControlAction action)
{
    Actions()[name] = std::move(action);
}

bool Button::HasAction(const std::string& name) { return Actions().count(name) > 0; }

bool Button::Invoke(Scene& scene, const std::string& name)
{
    auto it = Actions().find(name);
    if (it == Actions().end() || !std::holds_alternative<Action>(it->second)) {
        return false;
    }
    std::get<Action>(it->second)(scene);
    return true;
}

bool Button::Click()
{
    auto it = Actions().find(onClick);
    if (it == Actions().end()) {
        return false;
    }
    // A copy: the operation may register actions (or reload the scene) while it runs.
    const AnyAction action = it->second;
    if (const auto* control = std::get_if<ControlAction>(&action)) {
        (*control)(*this);
    } else {
        std::get<Action>(action)(GetScene());
    }
    return true;
}

}  // namespace bf
