#pragma once
#include <cstddef>
#include <cstdint>

namespace bf {

// 64-bit FNV-1a over a byte stream, fed in pieces of any size: the same bytes give the same value
// however they are split, on every run and build. Quick and well spread, and no defence against
// input chosen to collide.
class Fnv1a {
public:
    static constexpr uint64_t kOffsetBasis = 0xcbf29ce484222325ull;
    static constexpr uint64_t kPrime = 0x100000001b3ull;
    // The start the game's lasting hashes were made with: the basis above with its last decimal digit
    // lost. A recording keeps its scene file's fingerprint, the analytics carry the token's, and the
    // renderer orders its draws by the mesh contents' keys, so those keep this start; it hashes as
    // well as the other.
    static constexpr uint64_t kGameStart = 1469598103934665603ull;

    Fnv1a() = default;
    explicit Fnv1a(uint64_t start) : hash(start) {}

    void Update(const void* data, size_t size)
    {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) {
            hash = (hash ^ bytes[i]) * kPrime;
        }
    }
    uint64_t Value() const { return hash; }

    static uint64_t Of(const void* data, size_t size, uint64_t start = kOffsetBasis)
    {
        Fnv1a h(start);
        h.Update(data, size);
        return h.Value();
    }

private:
    uint64_t hash = kOffsetBasis;
};

}  // namespace bf
