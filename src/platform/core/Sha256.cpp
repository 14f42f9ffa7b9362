/*
 * Computes SHA-256 over input that arrives in pieces. Update buffers bytes until 64 are there and
 * hands whole blocks to Compress, which folds them into eight state words by one of two routes,
 * plain C++ or the x86 SHA instructions, chosen in the constructor. Finish sends the padding and
 * the bit length through Update as well, then writes the state out big-endian. That alters the
 * state, so one object makes one digest.
 */
#include "platform/core/Sha256.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>
#include <immintrin.h>
// The intrinsics, cpuid.h and the target attribute need GCC or Clang on x86-64. Without this macro
// withShaInstructions stays false and the plain rounds do all the work.
#define BF_SHA256_X86 1
#endif

namespace bf {
namespace {

// Must stay in round order: the SIMD route loads four neighbours at a time from &kRound[4 *
// group].
constexpr uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// n must lie within 1 to 31, since 0 would shift a 32-bit value by 32, which is undefined.
constexpr uint32_t Rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

void CompressPortable(std::array<uint32_t, 8>& state, const uint8_t* in)
{
    uint32_t w[64];
    for (int i = 0; i < 16; ++i) {
        // Building the word by shifts makes it big-endian on any host: bytes 61 62 63 80 become
        // 0x61626380.
        w[i] = uint32_t(in[4 * i]) << 24 | uint32_t(in[4 * i + 1]) << 16 | uint32_t(in[4 * i + 2]) << 8 |
               uint32_t(in[4 * i + 3]);
    }
    for (int i = 16; i < 64; ++i) {
        const uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
    for (int i = 0; i < 64; ++i) {
        const uint32_t t1 = h + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRound[i] + w[i];
        const uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    // Adding to the old state, not replacing it, chains the blocks: each result depends on all
    // blocks before it.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
}

#if defined(BF_SHA256_X86)
// The bits in c must be taken before the leaf 7 query overwrites it. SSSE3 and SSE4.1 are required
// too, because the compressor's byte shuffle, alignr and blend use them.
bool HasShaInstructions()
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d)) {
        return false;
    }
    const bool ssse3 = (c & (1u << 9)) != 0;
    const bool sse41 = (c & (1u << 19)) != 0;
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) {
        return false;
    }
    const bool sha = (b & (1u << 29)) != 0;
    return ssse3 && sse41 && sha;
}

// The same rounds with the SHA extensions: the state is kept as ABEF and CDGH, as the round
// instruction wants it, and each instruction does two rounds.
__attribute__((target("sha,sse4.1,ssse3"))) void CompressWithShaInstructions(std::array<uint32_t, 8>& state,
                                                                           const uint8_t* in, size_t count)
{
    // Reverses the bytes inside each 32-bit lane, so that a little-endian load yields the
    // big-endian message words.
    const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);
    __m128i tmp = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[0])), 0xB1);  // CDAB
    __m128i state1 = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[4])), 0x1B);  // EFGH
    __m128i state0 = _mm_alignr_epi8(tmp, state1, 8);  // ABEF
    state1 = _mm_blend_epi16(state1, tmp, 0xF0);       // CDGH
    for (; count > 0; --count, in += 64) {
        const __m128i abefBefore = state0;
        const __m128i cdghBefore = state1;
        __m128i w[4];  // the last 16 words of the schedule, four to a register
        // Each group is four rounds. The register it overwrites holds the oldest four words, which
        // are no longer needed after that.
        for (int group = 0; group < 16; ++group) {
            __m128i& words = w[group % 4];
            if (group < 4) {
                words = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16 * group)), byteSwap);
            } else {
                // w[t-16] + s0(w[t-15]) + w[t-7], then + s1(w[t-2]).
                const __m128i previous = w[(group + 3) % 4];
                __m128i next = _mm_sha256msg1_epu32(words, w[(group + 1) % 4]);
                // The alignr picks w[t-7]: in group 4 the two registers hold words 8-11 and 12-15,
                // and dropping the lowest gives 9-12, as needed for words 16-19.
                next = _mm_add_epi32(next, _mm_alignr_epi8(previous, w[(group + 2) % 4], 4));
                words = _mm_sha256msg2_epu32(next, previous);
            }
            __m128i message =
                _mm_add_epi32(words, _mm_loadu_si128(reinterpret_cast<const __m128i*>(&kRound[4 * group])));
            // Two rounds turn the old ABEF into the new CDGH unchanged, so only the new ABEF is
            // computed, into the other register. The second call swaps the roles back, and after
            // four rounds state0 is ABEF again.
            state1 = _mm_sha256rnds2_epu32(state1, state0, message);
            // The round instruction reads only the low two words, so the upper two are moved down
            // for the next pair of rounds.
            message = _mm_shuffle_epi32(message, 0x0E);
            state0 = _mm_sha256rnds2_epu32(state0, state1, message);
        }
        state0 = _mm_add_epi32(state0, abefBefore);
        state1 = _mm_add_epi32(state1, cdghBefore);
    }
    tmp = _mm_shuffle_epi32(state0, 0x1B);        // FEBA
    state1 = _mm_shuffle_epi32(state1, 0xB1);     // DCHG
    state0 = _mm_blend_epi16(tmp, state1, 0xF0);  // DCBA
    state1 = _mm_alignr_epi8(state1, tmp, 8);     // HGFE
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[0]), state0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[4]), state1);
}
#endif

}  // namespace

Sha256::Sha256(Engine engine)
    : state{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19}
{
#if defined(BF_SHA256_X86)
    // Being static, the processor is queried once, at the first construction, and not for every
    // hash.
    static const bool hasSha = HasShaInstructions();
    withShaInstructions = engine == Engine::Fastest && hasSha;
#else
    (void)engine;
#endif
}

// A count of zero is fine and leaves the state alone; Update passes it whenever less than a whole
// block remains.
void Sha256::Compress(const uint8_t* blocks, size_t count)
{
#if defined(BF_SHA256_X86)
    if (withShaInstructions) {
        CompressWithShaInstructions(state, blocks, count);
        return;
    }
#endif
    for (size_t i = 0; i < count; ++i) {
        CompressPortable(state, blocks + 64 * i);
    }
}

// Leaves blockFill below 64 on return. With 60 bytes waiting, 10 new ones first complete the block
// with 4, then the other 6 start the next.
void Sha256::Update(const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    totalBytes += size;
    if (blockFill > 0) {
        const size_t take = std::min(size, block.size() - blockFill);
        std::memcpy(block.data() + blockFill, bytes, take);
        blockFill += take;
        bytes += take;
        size -= take;
        // Falling through here would set blockFill to the remaining size, 0, and lose the bytes
        // gathered so far.
        if (blockFill < block.size()) {
            return;
        }
        Compress(block.data(), 1);
        blockFill = 0;
    }
    const size_t whole = size / block.size();
    // Whole blocks are read straight from the caller's memory, without passing through the buffer.
    Compress(bytes, whole);
    bytes += whole * block.size();
    size -= whole * block.size();
    std::memcpy(block.data(), bytes, size);
    blockFill = size;
}

Sha256::Digest Sha256::Finish()
{
    // Taken before padding, because Update counts the padding bytes into totalBytes too.
    const uint64_t bits = totalBytes * 8;
    const uint8_t one = 0x80;
    Update(&one, 1);
    const uint8_t zero = 0;
    // Stops 8 bytes short of a block to leave room for the length. A 3-byte message has fill 4
    // after the 0x80 and takes 52 zeros; a 56-byte one has fill 57, so the zeros run on into a
    // second block.
    while (blockFill != 56) {
        Update(&zero, 1);
    }
    uint8_t length[8];
    for (int i = 0; i < 8; ++i) {
        length[i] = uint8_t(bits >> (56 - 8 * i));
    }
    // These 8 bytes fill the block exactly, which makes Update compress it; the state is final
    // only after this call.
    Update(length, sizeof length);
    Digest digest;
    for (size_t i = 0; i < state.size(); ++i) {
        for (int j = 0; j < 4; ++j) {
            // Highest byte first, so a state word 0x01020304 gives the bytes 01 02 03 04 on any
            // host.
            digest[4 * i + size_t(j)] = uint8_t(state[i] >> (24 - 8 * j));
        }
    }
    return digest;
}

Sha256::Digest Sha256::Of(std::string_view bytes)
{
    Sha256 hash;
    hash.Update(bytes);
    return hash.Finish();
}

std::string Sha256::Hex(const Digest& digest)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(digest.size() * 2);
    for (const uint8_t byte : digest) {
        text.push_back(kDigits[byte >> 4]);
        text.push_back(kDigits[byte & 15]);
    }
    return text;
}

}  // namespace bf
