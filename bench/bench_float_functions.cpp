// The cost of one call of each float function the program defines for itself
// (platform/core/FloatFunctions.cpp), over the range of angles and ratios the game and the physics
// pass them. Built against a tree without that file, the same benchmark times the C library's own.
#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

// Through a pointer the compiler cannot see through, so that it calls the function as the libraries
// do rather than fold or inline it.
using Unary = float (*)(float);
Unary volatile sinfCall = sinf;
Unary volatile cosfCall = cosf;
Unary volatile tanfCall = tanf;
Unary volatile acosfCall = acosf;
float (*volatile atan2fCall)(float, float) = atan2f;

std::vector<float> Inputs(float from, float to)
{
    std::vector<float> values(4096);
    for (size_t i = 0; i < values.size(); ++i) {
        values[i] = from + (to - from) * float((i * 2654435761u) % values.size()) / float(values.size());
    }
    return values;
}

void Call(benchmark::State& state, Unary volatile& function, float from, float to)
{
    const std::vector<float> values = Inputs(from, to);
    const Unary f = function;
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f(values[i++ & (values.size() - 1)]));
    }
}

void Sinf(benchmark::State& state) { Call(state, sinfCall, -10.0f, 10.0f); }
void Cosf(benchmark::State& state) { Call(state, cosfCall, -10.0f, 10.0f); }
void Tanf(benchmark::State& state) { Call(state, tanfCall, -1.5f, 1.5f); }
void Acosf(benchmark::State& state) { Call(state, acosfCall, -1.0f, 1.0f); }

void Atan2f(benchmark::State& state)
{
    const std::vector<float> ys = Inputs(-10.0f, 10.0f);
    const std::vector<float> xs = Inputs(-7.0f, 13.0f);
    const auto f = atan2fCall;
    size_t i = 0;
    for (auto _ : state) {
        const size_t at = i++ & (ys.size() - 1);
        benchmark::DoNotOptimize(f(ys[at], xs[(at + 1000) & (xs.size() - 1)]));
    }
}

BENCHMARK(Sinf);
BENCHMARK(Cosf);
BENCHMARK(Tanf);
BENCHMARK(Acosf);
BENCHMARK(Atan2f);

}  // namespace

BENCHMARK_MAIN();
