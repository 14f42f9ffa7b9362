#pragma once
#include <cstdint>

namespace bf {

// Index plus generation; zero is no agent. Stays the same across Warp, which re-seats the Detour agent.
struct NavAgentId {
    uint32_t index = 0;  // slot + 1
    uint32_t generation = 0;

    bool IsNone() const { return index == 0; }
    friend bool operator==(const NavAgentId&, const NavAgentId&) = default;
};

}  // namespace bf
