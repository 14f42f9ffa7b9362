#pragma once
#include <cstdint>

namespace bf {

// Frame timing as behaviours see it. `time` is the scene clock at the start of this frame: zero in the
// first frame, then the sum of the earlier frames' deltas.
struct Time {
    static constexpr float kMaxFrameSeconds = 0.1f;  // a stalled frame counts at most this much

    float deltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    double time = 0.0;
    uint64_t frameCount = 0;
    int targetFrameRate = -1;
};

}  // namespace bf
