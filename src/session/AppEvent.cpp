/*
 * Turns app events into the names that recordings use and back, both ways through one table, so a
 * name written by NameOf is read by AppEventNamed as the same event.
 */
#include "session/AppEvent.h"

#include <array>
#include <utility>

namespace bf {
namespace {

constexpr std::array<std::pair<AppEvent, std::string_view>, 4> kNames = {{
    {AppEvent::PauseKey, "pauseKey"},
    {AppEvent::FrameRateKey, "frameRateKey"},
    {AppEvent::AppPaused, "appPaused"},
    {AppEvent::AppResumed, "appResumed"},
}};

}  // namespace

std::string_view NameOf(AppEvent event)
{
    for (const auto& [e, name] : kNames) {
        if (e == event) {
            return name;
        }
    }
    // An event without a table entry gets the empty name, which AppEventNamed does not accept.
    return "";
}

std::optional<AppEvent> AppEventNamed(std::string_view name)
{
    for (const auto& [e, n] : kNames) {
        if (n == name) {
            return e;
        }
    }
    return std::nullopt;
}

}  // namespace bf
