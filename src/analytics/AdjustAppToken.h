#pragma once

// The install-attribution app token built into the game. A setting of the build, not of the code: a
// build passes its own with -DBF_ADJUST_APP_TOKEN="..." (12 lower-case letters and digits), and a run
// may override it through the environment variable of the same name. It is a secret and is never
// written in clear to a log, a record or the screen.
#ifndef BF_ADJUST_APP_TOKEN
#define BF_ADJUST_APP_TOKEN "r7kq2m9xw4tz"
#endif

namespace bf {

inline constexpr const char* kAdjustAppTokenSetting = "BF_ADJUST_APP_TOKEN";
inline constexpr const char* kBuiltInAdjustAppToken = BF_ADJUST_APP_TOKEN;

}  // namespace bf
