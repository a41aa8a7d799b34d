#pragma once
// The coroutine support types, under one name whichever standard library the build uses.
//
// C++20 libraries (libstdc++ on the desktop) ship <coroutine>; libc++ 13 (the browser build's
// clang 14) has the same types only in <experimental/coroutine>, where the compiler also looks
// for the promise traits. Code of the task library names them lumo::coro::coroutine_handle,
// lumo::coro::suspend_always and lumo::coro::suspend_never and includes this header in place of
// <coroutine>.
#if __has_include(<coroutine>)
#include <coroutine>
namespace lumo::coro {
using std::coroutine_handle;
using std::noop_coroutine;
using std::suspend_always;
using std::suspend_never;
}  // namespace lumo::coro
#elif __has_include(<experimental/coroutine>)
#include <experimental/coroutine>
namespace lumo::coro {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace lumo::coro
#else
#error "no coroutine support in this standard library"
#endif
