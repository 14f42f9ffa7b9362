#pragma once
#include <cstdint>
#include <functional>

namespace bf {

// Index plus generation; zero is no object. A slot's generation moves on when its item dies, so an
// old handle never resolves to whatever reuses the slot.
struct Handle {
    uint32_t index = 0;
    uint32_t generation = 0;

    bool IsNone() const { return index == 0; }
    friend bool operator==(const Handle&, const Handle&) = default;
};

struct HandleHash {
    size_t operator()(const Handle& h) const { return std::hash<uint64_t>()((uint64_t(h.generation) << 32) | h.index); }
};

}  // namespace bf
