#pragma once
// Routines are C++20 coroutines. The browser build's standard library (the libc++ of clang 14) has
// them only as <experimental/coroutine>; its names are brought into std, where the compiler and the
// rest of the code look for them, so that both builds spell them one way.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
