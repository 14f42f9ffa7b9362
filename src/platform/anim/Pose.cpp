/*
 * Mixes two poses linearly, each Euler component on its own: 10 to 30 degrees at weight 0.25 gives
 * 15.
 */
#include "platform/anim/Pose.h"

#include <algorithm>

namespace bf {

Pose Blend(const Pose& from, const Pose& to, float w)
{
    w = std::clamp(w, 0.0f, 1.0f);
    Pose p;
    for (size_t i = 0; i < p.angles.size(); ++i) {
        p.angles[i] = from.angles[i] + (to.angles[i] - from.angles[i]) * w;
    }
    p.torsoLift = from.torsoLift + (to.torsoLift - from.torsoLift) * w;
    return p;
}

}  // namespace bf
