/*
 * Keeps one process-wide output function and hands vibration patterns to it; with no function set,
 * or an empty pattern, Vibrate does nothing.
 */
#include "platform/input/Haptics.h"

namespace bf {
namespace {

Haptics::Output& CurrentOutput()
{
    static Haptics::Output output;
    return output;
}

}  // namespace

void Haptics::SetOutput(Output output) { CurrentOutput() = std::move(output); }

bool Haptics::IsAvailable() { return bool(CurrentOutput()); }

void Haptics::Vibrate(std::span<const int32_t> patternMilliseconds)
{
    if (CurrentOutput() && !patternMilliseconds.empty()) {
        CurrentOutput()(patternMilliseconds);
    }
}

}  // namespace bf
