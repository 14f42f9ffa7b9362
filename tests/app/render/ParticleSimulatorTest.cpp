#include "app/render/ParticleSimulator.h"

#include <gtest/gtest.h>

namespace bf {
namespace {

constexpr float kDt = 1.0f / 60.0f;

ParticleEmitter Emitter(uint64_t id, const std::string& preset, glm::vec3 position = glm::vec3(0.0f), bool active = true)
{
    ParticleEmitter e;
    e.id = id;
    e.preset = preset;
    e.position = position;
    e.active = active;
    return e;
}

std::vector<ParticleItem> Items(const ParticleSimulator& sim)
{
    std::vector<ParticleItem> out;
    sim.AppendItems(&out);
    return out;
}

TEST(ParticleSimulator, EveryPresetMakesVisibleParticles)
{
    ASSERT_EQ(ParticleSimulator::PresetNames().size(), 11u);
    for (const std::string& preset : ParticleSimulator::PresetNames()) {
        SCOPED_TRACE(preset);
        ParticleSimulator sim;
        for (int i = 0; i < 15; ++i) {  // a quarter second: the sparsest preset drips twice
            sim.Update({Emitter(1, preset, {0.0f, 0.0f, float(i) * 0.1f})}, kDt);
        }
        const auto items = Items(sim);
        ASSERT_FALSE(items.empty());
        for (const ParticleItem& p : items) {
            EXPECT_GT(p.size, 0.0f);
            EXPECT_GT(p.color.w, 0.0f);
            EXPECT_LT(glm::length(p.position), 10.0f);
        }
    }
}

TEST(ParticleSimulator, BurstsFireOnceUntilTheEmitterTurnsActiveAgain)
{
    ParticleSimulator sim;
    sim.Update({Emitter(7, "blood")}, kDt);
    const size_t burst = sim.ParticleCount();
    ASSERT_GT(burst, 10u);
    sim.Update({Emitter(7, "blood")}, kDt);
    EXPECT_LE(sim.ParticleCount(), burst) << "an active burst emitter does not fire again";
    sim.Update({Emitter(7, "blood", glm::vec3(0.0f), false)}, kDt);
    const size_t before = sim.ParticleCount();
    sim.Update({Emitter(7, "blood")}, kDt);
    EXPECT_GE(sim.ParticleCount(), before + burst - 1) << "turning active again fires again";
}

TEST(ParticleSimulator, ContinuousEmittersFollowTheirRateAndStopWhenGone)
{
    ParticleSimulator sim;
    for (int i = 0; i < 6; ++i) {  // 0.1 s of a 60 per second emitter, before any particle dies
        sim.Update({Emitter(3, "drawSpark", {float(i), 0.0f, 0.0f})}, kDt);
    }
    EXPECT_NEAR(static_cast<double>(sim.ParticleCount()), 6.0, 1.0);
    // Spread along the way the emitter moved, not piled at its last position.
    float minX = 1e9f, maxX = -1e9f;
    for (const ParticleItem& p : Items(sim)) {
        minX = std::min(minX, p.position.x);
        maxX = std::max(maxX, p.position.x);
    }
    EXPECT_GT(maxX - minX, 2.5f);

    for (int i = 0; i < 120; ++i) {  // gone from the list: no new particles, old ones die out
        sim.Update({}, kDt);
    }
    EXPECT_EQ(sim.ParticleCount(), 0u);
    EXPECT_EQ(sim.EmitterCount(), 0u);
}

TEST(ParticleSimulator, InactiveUnknownAndBrokenEmittersMakeNothing)
{
    ParticleSimulator sim;
    sim.Update({Emitter(1, "drip", glm::vec3(0.0f), false), Emitter(2, "sparkles"), Emitter(3, ""),
                Emitter(4, "explosion", glm::vec3(std::nanf(""))), Emitter(5, "win")},
               kDt);
    for (const ParticleItem& p : Items(sim)) {
        EXPECT_TRUE(std::isfinite(p.position.x));
    }
    ParticleSimulator onlyWin;
    onlyWin.Update({Emitter(5, "win")}, kDt);
    EXPECT_EQ(sim.ParticleCount(), onlyWin.ParticleCount()) << "only the valid, active emitter counts";
    EXPECT_TRUE(ParticleSimulator::IsKnownPreset("fireTrail"));
    EXPECT_FALSE(ParticleSimulator::IsKnownPreset("FireTrail"));
}

TEST(ParticleSimulator, SameSeedSameEffectsAndABoundedCount)
{
    ParticleSimulator a(42), b(42), c(43);
    for (int i = 0; i < 30; ++i) {
        const std::vector<ParticleEmitter> list = {Emitter(1, "fireTrail", {0.0f, 1.0f, i * 0.2f}),
                                                   Emitter(100 + i, "explosion")};
        a.Update(list, kDt);
        b.Update(list, kDt);
        c.Update(list, kDt);
    }
    const auto ia = Items(a), ib = Items(b), ic = Items(c);
    ASSERT_EQ(ia.size(), ib.size());
    bool same = true, differs = ia.size() != ic.size();
    for (size_t i = 0; i < ia.size(); ++i) {
        same = same && ia[i].position == ib[i].position;
        differs = differs || (i < ic.size() && ia[i].position != ic[i].position);
    }
    EXPECT_TRUE(same);
    EXPECT_TRUE(differs);

    ParticleSimulator crowded;
    std::vector<ParticleEmitter> many;
    for (uint64_t id = 0; id < 400; ++id) {
        many.push_back(Emitter(id, "win"));
    }
    crowded.Update(many, kDt);
    EXPECT_LE(crowded.ParticleCount(), ParticleSimulator::kMaxParticles);
    EXPECT_EQ(Items(crowded).size(), crowded.ParticleCount());
    crowded.Clear();
    EXPECT_EQ(crowded.ParticleCount(), 0u);
}

}  // namespace
}  // namespace bf
