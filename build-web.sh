#!/usr/bin/env bash
# Builds Bexmoor for the browser into build-web/game with emscripten (scripts/setup-web.sh makes the
# libraries first when they are missing). The build keeps going past failing files and lists each
# one with its first error in build-web/failures.txt.
#
#   ./build-web.sh            configure and build (JOBS=2 compile jobs by default)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cd "$here"
web=${WEB_DIR:-$here/build-web}
jobs=${JOBS:-2}
# The libraries (and any header folder added since); finished steps are skipped.
WEB_DIR="$web" JOBS="$jobs" scripts/setup-web.sh
export NODE_PATH=/usr/share/nodejs EM_CACHE=$web/em-cache EM_FROZEN_CACHE=

build=$web/game
args=(-G Ninja -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$here/cmake/web/Toolchain.cmake"
  -DBEXMOOR_WEB_DEPS="$web/deps" -DCMAKE_BUILD_TYPE=Release -DBEXMOOR_BUILD_TESTS=OFF -DBEXMOOR_BUILD_BENCH=OFF)
if command -v ccache >/dev/null 2>&1; then
  # emcc runs clang underneath and ccache caches it like any compiler: a second clone (a CI run in
  # a fresh checkout) reuses what an earlier build compiled, as the desktop build does.
  args+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$here} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
fi
if [ ! -f "$build/build.ninja" ]; then cmake "${args[@]}"; else cmake "${args[@]}" >/dev/null; fi

start=$SECONDS
set +e
cmake --build "$build" -j "$jobs" -- -k 0 >"$web/build.log" 2>&1
rc=$?
set -e
echo "build-web: ninja finished with status $rc in $((SECONDS - start)) s (log: $web/build.log)"

# One line per failed file: the file and its first error.
python3 - "$web/build.log" "$web/failures.txt" "$here" <<'PY'
import re, sys
log, out, root = sys.argv[1], sys.argv[2], sys.argv[3] + "/"
failed, current = [], None
for line in open(log, errors="replace"):
    m = re.match(r"FAILED: (\S+)", line)
    if m:
        current = {"target": m.group(1), "error": None}
        failed.append(current)
        continue
    if current and current["error"] is None and re.search(r": (fatal )?error:", line) and not line.startswith("em"):
        current["error"] = line.strip().replace(root, "")
with open(out, "w") as f:
    for item in failed:
        f.write(f"{item['target']}\n    {item['error'] or '(see the log)'}\n")
print(f"build-web: {len(failed)} failed step(s), listed in {out}")
PY
exit $rc
