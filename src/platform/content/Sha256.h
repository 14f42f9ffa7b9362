#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace bf {

// SHA-256 (FIPS 180-4) of a byte stream, fed in pieces of any size.
class Sha256 {
public:
    using Digest = std::array<uint8_t, 32>;

    Sha256();
    void Update(const void* data, size_t size);
    void Update(std::string_view bytes) { Update(bytes.data(), bytes.size()); }
    // The digest of everything fed so far; the hash takes no more input afterwards.
    Digest Finish();

    static Digest Of(std::string_view bytes);
    // Lower-case hexadecimal, two digits a byte.
    static std::string Hex(const Digest& digest);

private:
    void Compress(const uint8_t* block);

    std::array<uint32_t, 8> state;
    std::array<uint8_t, 64> block{};
    size_t blockFill = 0;
    uint64_t totalBytes = 0;
};

}  // namespace bf
