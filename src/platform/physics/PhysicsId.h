#pragma once
#include <cstdint>

namespace bf {

// Index plus generation; zero is no body. A slot's generation moves on when its body is removed, so an
// old id never resolves to whatever reuses the slot. The tag keeps body and joint ids apart.
template <class Tag>
struct PhysicsId {
    uint32_t index = 0;  // slot + 1
    uint32_t generation = 0;

    bool IsNone() const { return index == 0; }
    friend bool operator==(const PhysicsId&, const PhysicsId&) = default;
};

using BodyId = PhysicsId<struct BodyIdTag>;
using JointId = PhysicsId<struct JointIdTag>;

}  // namespace bf
