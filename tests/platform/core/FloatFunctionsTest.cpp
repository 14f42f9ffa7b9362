#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

namespace {

// The program's sinf and its kin, as every caller gets them: the double function's result rounded to
// float. Without platform/core/FloatFunctions.cpp in the program, the C library's own would answer,
// and glibc's differ from these for one input in a hundred or more.
struct Unary {
    const char* name;
    float (*own)(float);
    double (*reference)(double);
    float from, to;
};

const Unary kUnary[] = {
    {"sinf", [](float x) { return sinf(x); }, [](double x) { return std::sin(x); }, -100.0f, 100.0f},
    {"cosf", [](float x) { return cosf(x); }, [](double x) { return std::cos(x); }, -100.0f, 100.0f},
    {"tanf", [](float x) { return tanf(x); }, [](double x) { return std::tan(x); }, -1.57f, 1.57f},
    {"asinf", [](float x) { return asinf(x); }, [](double x) { return std::asin(x); }, -1.0f, 1.0f},
    {"acosf", [](float x) { return acosf(x); }, [](double x) { return std::acos(x); }, -1.0f, 1.0f},
};

constexpr int kInputs = 200000;

float Input(float from, float to, int i) { return from + (to - from) * (float(i) / float(kInputs)); }

TEST(FloatFunctions, EachIsTheDoubleFunctionRoundedToFloat)
{
    for (const Unary& f : kUnary) {
        int differ = 0;
        for (int i = 0; i <= kInputs; ++i) {
            const float x = Input(f.from, f.to, i);
            differ += std::bit_cast<uint32_t>(f.own(x)) != std::bit_cast<uint32_t>(float(f.reference(double(x))));
        }
        EXPECT_EQ(differ, 0) << f.name;
    }
}

TEST(FloatFunctions, Atan2fAndSincosfToo)
{
    int atan2Differ = 0;
    int sincosDiffer = 0;
    for (int i = 0; i <= kInputs; ++i) {
        const float y = Input(-50.0f, 50.0f, i);
        const float x = float(std::cos(double(i) * 0.37)) * 20.0f;
        atan2Differ += std::bit_cast<uint32_t>(atan2f(y, x)) !=
                       std::bit_cast<uint32_t>(float(std::atan2(double(y), double(x))));
        float sine = 0.0f;
        float cosine = 0.0f;
        sincosf(y, &sine, &cosine);
        sincosDiffer += std::bit_cast<uint32_t>(sine) != std::bit_cast<uint32_t>(float(std::sin(double(y)))) ||
                        std::bit_cast<uint32_t>(cosine) != std::bit_cast<uint32_t>(float(std::cos(double(y))));
    }
    EXPECT_EQ(atan2Differ, 0);
    EXPECT_EQ(sincosDiffer, 0);
}

}  // namespace
