#!/usr/bin/env bash
# Sets up, builds and runs every test through ctest. Arguments pass through to ctest
# (e.g. ./test.sh -L tasks, ./test.sh -R Engine). With CI=true a second tree is built with
# AddressSanitizer + UndefinedBehaviorSanitizer and the suite runs there too (the browser tests,
# label web, run once, in the first tree).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
jobs=${JOBS:-$(nproc)}
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
export TZ=${TZ:-UTC}
# Mesa's software renderer without worker threads: pictures are the same, and LeakSanitizer's
# exit-time scan no longer races the driver's threads as they wind down.
export LP_NUM_THREADS=${LP_NUM_THREADS:-0}

# The browser build, whose tests play the game in headless Chromium: in CI, and whenever a browser
# build exists here (./build-web.sh made one). Without it no browser test is registered, and the
# run says so at its end.
if [ "${CI:-}" = true ] || [ -d build-web/game ]; then
  echo "== browser build (WebAssembly) =="
  JOBS=$jobs ./build-web.sh
fi
# The tests and what they run; the benchmark programs too in CI, so they keep compiling.
if [ "${CI:-}" = true ]; then bench=ON; else bench=${BUILD_BENCH:-OFF}; fi
BUILD_BENCH=$bench scripts/setup.sh
status=0
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300 "$@" || status=$?
web_tests=$(ctest --test-dir build -N -L web 2>/dev/null | sed -n 's/^Total Tests: //p')
if [ "${web_tests:-0}" -gt 0 ]; then
  echo "test.sh: $web_tests browser tests registered in build/ (label web); the run above includes those it selected"
else
  echo "test.sh: no browser tests registered (no browser build at build-web/game/site; ./build-web.sh makes one)"
fi
[ "$status" -eq 0 ] || exit "$status"

if [ "${CI:-}" = true ]; then
  echo "== clang-tidy over the framework and the engine core =="
  scripts/check_tidy.sh
  echo "== sanitizer build (AddressSanitizer + UndefinedBehaviorSanitizer) =="
  BUILD_DIR=build-asan BUILD_FLAVOUR=asan scripts/setup.sh
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 600 "$@"
fi
