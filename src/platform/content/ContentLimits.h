#pragma once
#include <cstddef>

namespace bf {

// The bounds every scene file is held to, so that content the validator calls sound can neither
// crash the game nor exhaust its memory or time. The README's player promises list them.
struct ContentLimits {
    static constexpr size_t kMaxFileBytes = size_t(64) << 20;
    static constexpr size_t kMaxJsonDepth = 64;          // arrays and objects inside one another
    static constexpr size_t kMaxStringBytes = 4096;      // every string and key
    static constexpr size_t kMaxObjects = 250000;        // built objects, template instances counted whole
    static constexpr float kMaxCoordinate = 10000.0f;    // |position|, world units (or pixels on the HUD)
    static constexpr float kMaxRotationDegrees = 3600.0f;
    static constexpr float kMinScale = 0.001f;           // |scale| per axis: none is flat, or the inverse is infinite
    static constexpr float kMaxScale = 1000.0f;
    static constexpr double kMaxFieldMagnitude = 1e6;    // any other number a component field holds
};

}  // namespace bf
