// The master limiter, through the mixer: crowds of hits never clip, a single hit is left alone.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "AudioTestSupport.h"
#include "platform/audio/Limiter.h"

namespace bf {
namespace {
using namespace audiotest;

// A full-scale hit: a low, decaying tone that peaks at 1.0, like a clash or an explosion.
std::shared_ptr<const SoundBuffer> Hit(double hz)
{
    auto sound = std::make_shared<SoundBuffer>();
    sound->samples.resize(size_t(0.4 * kRate));
    for (size_t i = 0; i < sound->samples.size(); ++i) {
        const double t = double(i) / kRate;
        sound->samples[i] = float(std::sin(2.0 * std::numbers::pi * hz * t) * std::exp(-t * 8.0));
    }
    float peak = 0.0f;
    for (float v : sound->samples) {
        peak = std::max(peak, std::abs(v));
    }
    for (float& v : sound->samples) {
        v /= peak;
    }
    return sound;
}

TEST(Limiter, CrowdsOfFullScaleHitsNeverClip)
{
    struct Row {
        const char* name;
        int hits;
        bool spreadPan;      // pans across the screen, else all in the middle (the worst case)
        int framesBetween;   // 0: all in one frame
    };
    const Row rows[] = {
        {"20 together, centred", 20, false, 0},
        {"32 together, centred", 32, false, 0},
        {"32 together, spread", 32, true, 0},
        {"32 in a burst, one a frame", 32, true, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Mixer mixer;
        std::mt19937 random(3);
        std::uniform_real_distribution<float> pan(-1.0f, 1.0f);
        std::vector<float> out;
        for (int i = 0; i < row.hits; ++i) {
            mixer.Play(Hit(110.0 + 7.0 * i), {.pan = row.spreadPan ? pan(random) : 0.0f});
            for (int f = 0; f < row.framesBetween; ++f) {
                const auto block = mixer.MixFrame(1.0f / 60.0f);
                out.insert(out.end(), block.begin(), block.end());
            }
        }
        const std::vector<float> rest = MixSeconds(mixer, 1.0);
        out.insert(out.end(), rest.begin(), rest.end());

        EXPECT_LE(Peak(out), Limiter::kCeiling + 1e-6f) << "the limiter holds the ceiling (the final clamp is at 1.0)";
        EXPECT_GT(Peak(out), 0.9f) << "still loud";
        size_t atCeiling = 0;
        for (float v : out) {
            atCeiling += std::abs(v) > 0.99f * Limiter::kCeiling ? 1 : 0;
        }
        EXPECT_LT(double(atCeiling) / double(out.size()), 0.01) << "limited, not flattened against the ceiling";
    }
}

TEST(Limiter, ASingleHitPassesUntouched)
{
    // Before and after a crowd: once the crowd's gain has recovered, nothing lingers to pump the next hit.
    const auto hit = Hit(110.0);
    Mixer mixer;
    for (bool afterACrowd : {false, true}) {
        SCOPED_TRACE(afterACrowd ? "after a crowd" : "first");
        if (afterACrowd) {
            for (int i = 0; i < 20; ++i) {
                mixer.Play(hit);
            }
            MixSeconds(mixer, 3.0);
        }
        mixer.Play(hit);
        const std::vector<float> out = MixSeconds(mixer, 0.4);
        const float centre = std::sqrt(0.5f);
        for (size_t i = 0; i < hit->samples.size(); ++i) {
            ASSERT_NEAR(out[2 * i], hit->samples[i] * centre, 1e-6f) << "sample " << i;
            ASSERT_NEAR(out[2 * i + 1], hit->samples[i] * centre, 1e-6f) << "sample " << i;
        }
    }
}

TEST(Limiter, GainRecoversSmoothlyAfterAPeak)
{
    Limiter limiter;
    std::vector<float> block(2 * 3 * 48000, 0.0f);
    block[0] = block[1] = 4.0f;  // one sample four times over the ceiling
    for (size_t i = 2; i < block.size(); i += 2) {
        block[i] = block[i + 1] = 0.5f;
    }
    limiter.Process(block);
    EXPECT_NEAR(block[0], Limiter::kCeiling, 1e-6f);
    const size_t hold = size_t(Limiter::kHoldSeconds * kRate);
    EXPECT_NEAR(block[2 * (hold - 10)], 0.5f * Limiter::kCeiling / 4.0f, 1e-4f) << "held";
    float previous = block[2 * hold];
    for (size_t i = hold + 1; i < block.size() / 2; ++i) {
        ASSERT_GE(block[2 * i], previous) << "recovers without wobbling";
        previous = block[2 * i];
    }
    EXPECT_NEAR(block[block.size() - 2], 0.5f, 1e-4f) << "fully recovered within three seconds";
    EXPECT_TRUE(limiter.IsIdle());
}

}  // namespace
}  // namespace bf
