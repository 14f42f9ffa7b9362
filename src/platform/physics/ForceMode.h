#pragma once

namespace bf {

enum class ForceMode {
    Force,    // acts over the next fixed step only: dv = F * dt / m
    Impulse,  // changes momentum at once: dv = I / m
};

}  // namespace bf
