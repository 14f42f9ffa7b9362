#pragma once
#include <cmath>

#include <glm/glm.hpp>

namespace bf {

// No NaN or infinity anywhere: what a matrix built from outside data (a scene's transforms, a camera
// squashed to nothing) must pass before the GPU sees it.
inline bool Finite(const glm::mat4& m)
{
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            if (!std::isfinite(m[c][r])) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace bf
