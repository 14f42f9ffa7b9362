// The float functions whose last bit glibc (the desktop build's C library) and musl (Emscripten's, the
// browser build's) round differently: over a million inputs each, sinf, cosf, tanf, asinf, acosf and
// atan2f disagree on 1.3, 1.2, 14.5, 9.1, 2.3 and 0.2% of them. The game calls them, and so do
// Bullet and Recast; one bit in a ray from the pointer or in a soldier's heading soon makes another
// battle, and a recording would not replay alike in the two builds. So both builds define them here,
// through the double functions, whose results round to the same float in both libraries (for the two
// to differ, the doubles would have to fall on either side of a float's rounding boundary: about one
// call in 2^29). The other float functions the game and the libraries call (sqrtf, fmodf, floorf,
// powf) already agree bit for bit; atanf, which nothing calls, does not.
//
// These take the C library's place: a program's own definition comes before the library's, and on the
// desktop, where Bullet and Recast are shared libraries, the program's definitions interpose on the
// calls they make too (tests/cli/FloatFunctionsTest.cpp checks that they do). This file is compiled
// with -fno-builtin, so that the compiler cannot read a body as the function it defines.
#include <cmath>

extern "C" {

float sinf(float x) { return float(std::sin(double(x))); }
float cosf(float x) { return float(std::cos(double(x))); }
float tanf(float x) { return float(std::tan(double(x))); }
float asinf(float x) { return float(std::asin(double(x))); }
float acosf(float x) { return float(std::acos(double(x))); }
float atan2f(float y, float x) { return float(std::atan2(double(y), double(x))); }

// GCC turns sinf and cosf of one angle into one call of this (Debian's Bullet and Recast call it).
void sincosf(float x, float* sine, float* cosine)
{
    *sine = float(std::sin(double(x)));
    *cosine = float(std::cos(double(x)));
}

}  // extern "C"
