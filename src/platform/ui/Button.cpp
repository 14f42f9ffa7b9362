#include "platform/ui/Button.h"

#include <map>

namespace bf {
namespace {

std::map<std::string, Button::Action>& Actions()
{
    static std::map<std::string, Button::Action> actions;
    return actions;
}

}  // namespace

void Button::RegisterAction(const std::string& name, Action action) { Actions()[name] = std::move(action); }

bool Button::HasAction(const std::string& name) { return Actions().count(name) > 0; }

bool Button::Invoke(Scene& scene, const std::string& name)
{
    auto it = Actions().find(name);
    if (it == Actions().end()) {
        return false;
    }
    it->second(scene);
    return true;
}

}  // namespace bf
