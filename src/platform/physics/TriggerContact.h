#pragma once
#include <cstdint>

#include "platform/physics/PhysicsId.h"

namespace bf {

// A pair that began touching in the last step, at least one of them a trigger. bodyA has the lower slot.
struct TriggerContact {
    BodyId bodyA;
    BodyId bodyB;
    uint64_t userDataA = 0;
    uint64_t userDataB = 0;
};

}  // namespace bf
