#include <gtest/gtest.h>

#include <vector>

#include "platform/core/Scene.h"

namespace bf {
namespace {

// Records the frame on which each step of a routine ran.
class Stepper final : public BehaviourOf<Stepper> {
public:
    static constexpr const char* kTypeName = "Stepper";
    std::vector<uint64_t> steps;
    float waitSeconds = 0.2f;
    int waits = 2;

    Routine Run()
    {
        steps.push_back(GetScene().time.frameCount);
        for (int i = 0; i < waits; ++i) {
            co_await Wait(waitSeconds);
            steps.push_back(GetScene().time.frameCount);
        }
    }
};

struct RoutineCase {
    float dt;
    float wait;
    uint64_t expectedFramesLater;  // frames between the start and the first resume
};

class RoutineTiming : public ::testing::TestWithParam<RoutineCase> {};

TEST_P(RoutineTiming, ResumesOnFirstFrameAfterWaitElapsed)
{
    const RoutineCase c = GetParam();
    Scene scene;
    Object* o = scene.CreateObject("o");
    auto* s = o->AddComponent<Stepper>();
    s->waitSeconds = c.wait;
    s->waits = 1;
    scene.RunFrame(c.dt);  // frame 1
    s->StartRoutine(s->Run());
    ASSERT_EQ(s->steps.size(), 1u) << "the first step runs inside the start call";
    EXPECT_EQ(s->steps[0], 1u);
    for (int i = 0; i < 200 && s->steps.size() < 2; ++i) {
        scene.RunFrame(c.dt);
    }
    ASSERT_EQ(s->steps.size(), 2u);
    EXPECT_EQ(s->steps[1] - s->steps[0], c.expectedFramesLater);
}

INSTANTIATE_TEST_SUITE_P(Waits, RoutineTiming,
                         ::testing::Values(RoutineCase{0.02f, 0.2f, 10},        // exactly ten frames
                                           RoutineCase{0.02f, 0.001f, 1},       // shorter than a frame: one frame
                                           RoutineCase{0.02f, 0.0f, 1},         // zero: still the next frame
                                           RoutineCase{1.0f / 60.0f, 0.5f, 30},  // float frame times add up
                                           RoutineCase{0.05f, 0.12f, 3}));      // not a multiple: rounds up

TEST(Routine, EndsWithTheObjectOfItsBehaviour)
{
    Scene scene;
    Object* o = scene.CreateObject("o");
    auto* s = o->AddComponent<Stepper>();
    s->waits = 5;
    scene.RunFrame(0.02f);
    s->StartRoutine(s->Run());
    EXPECT_EQ(scene.RoutineCount(), 1u);
    scene.Destroy(o);
    scene.RunFrame(0.02f);  // destroyed at the end of this frame
    for (int i = 0; i < 30; ++i) {
        scene.RunFrame(0.02f);
    }
    EXPECT_EQ(scene.RoutineCount(), 0u);
}

TEST(Routine, RoutineStartedWhileResumingWaitsForALaterFrame)
{
    Scene scene;
    Object* o = scene.CreateObject("o");
    auto* s = o->AddComponent<Stepper>();
    s->waitSeconds = 0.0f;
    s->waits = 3;
    scene.RunFrame(0.02f);
    s->StartRoutine(s->Run());
    for (int i = 0; i < 5; ++i) {
        scene.RunFrame(0.02f);
    }
    // One resume per frame, never two in the same frame.
    EXPECT_EQ(s->steps, (std::vector<uint64_t>{1, 2, 3, 4}));
}

}  // namespace
}  // namespace bf
