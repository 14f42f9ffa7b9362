/*
 * Draws repeatable random numbers from one static state shared by all callers. Seed fills its four
 * words, and both Range overloads map outputs of Next onto their interval, so each draw shifts
 * every later result.
 */
#include "platform/random/Random.h"

namespace bf {
namespace {

// xoshiro256** with splitmix64 seeding: fully specified, so runs repeat across compilers and
// standard libraries, unlike std::uniform_*_distribution.
struct State {
    uint64_t s[4] = {0x9E3779B97F4A7C15ull, 0xBF58476D1CE4E5B9ull, 0x94D049BB133111EBull, 0x2545F4914F6CDD1Dull};
    uint64_t seed = 0;
};

State& GetState()
{
    static State state;
    return state;
}

uint64_t SplitMix(uint64_t& x)
{
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// k must stay within 1 to 63, since shifting a 64-bit value by 64 is undefined.
uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

}  // namespace

void Random::Seed(uint64_t seed)
{
    State& st = GetState();
    st.seed = seed;
    uint64_t x = seed;
    // SplitMix advances x through its reference, so the four words differ and cannot all be zero,
    // a state Next could never leave.
    for (auto& word : st.s) {
        word = SplitMix(x);
    }
}

uint64_t Random::CurrentSeed() { return GetState().seed; }

uint64_t Random::Next()
{
    uint64_t* s = GetState().s;
    const uint64_t result = Rotl(s[1] * 5, 7) * 9;
    const uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 45);
    return result;
}

int32_t Random::Range(int32_t minInclusive, int32_t maxExclusive)
{
    if (maxExclusive <= minInclusive) {
        return minInclusive;
    }
    // Widened first because the full int32_t range spans 2^32 - 1, which would overflow a 32-bit
    // subtraction.
    const uint64_t span = uint64_t(int64_t(maxExclusive) - int64_t(minInclusive));
    // Rejection keeps every value equally likely.
    const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    uint64_t r;
    // limit is a multiple of span. For span 10 the remainder is 5, so the top six values of r are
    // redrawn.
    do {
        r = Next();
    } while (r >= limit);
    return int32_t(int64_t(minInclusive) + int64_t(r % span));
}

float Random::Range(float min, float max)
{
    // 24 random bits over 2^24 - 1 steps reach both ends exactly.
    const float unit = float(Next() >> 40) / float((1u << 24) - 1u);
    return min + (max - min) * unit;
}

}  // namespace bf
