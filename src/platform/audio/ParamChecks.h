#pragma once
#include <vector>

#include "platform/audio/MusicParams.h"
#include "platform/audio/ParamError.h"
#include "platform/audio/SoundParams.h"

namespace bf {

// One error per bad value: outside its range, not a number, an unknown enumeration value, a list too
// short or too long, or fields that together make no sound. An empty list means the params are good.
std::vector<ParamError> ValidateParams(const SoundParams& params);
std::vector<ParamError> ValidateParams(const MusicParams& params);

// Brings every value into its range (not-a-number to the range's low end, long lists cut short). The
// renderers do this to a copy first, so no value, however bad, can make them run away.
void ClampParams(SoundParams& params);
void ClampParams(MusicParams& params);

}  // namespace bf
