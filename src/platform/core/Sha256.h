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

    // Portable: the plain C++ rounds everywhere. Fastest: the processor's SHA instructions where it
    // has them (x86-64), the plain rounds elsewhere. Both give the same digests.
    enum class Engine { Fastest, Portable };

    explicit Sha256(Engine engine = Engine::Fastest);
    void Update(const void* data, size_t size);
    void Update(std::string_view bytes) { Update(bytes.data(), bytes.size()); }
    // The digest of everything fed so far; the hash takes no more input afterwards.
    Digest Finish();

    static Digest Of(std::string_view bytes);
    // Lower-case hexadecimal, two digits a byte.
    static std::string Hex(const Digest& digest);

private:
    // Runs the rounds over `count` whole blocks of 64 bytes.
    void Compress(const uint8_t* blocks, size_t count);

    std::array<uint32_t, 8> state;
    std::array<uint8_t, 64> block{};
    size_t blockFill = 0;
    uint64_t totalBytes = 0;
    bool withShaInstructions = false;
};

}  // namespace bf
