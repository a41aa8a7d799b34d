#!/usr/bin/env bash
# Installs the Debian packages Bexmoor builds with (only those missing), then configures and
# builds the project into build/ (or the folder given by BUILD_DIR). Safe to run again: the
# second run is an incremental build.
#
#   scripts/setup.sh              install what is missing, configure, build
#   SETUP_SKIP_BUILD=1 scripts/setup.sh   install only
#   BUILD_DIR=build-asan BUILD_FLAVOUR=asan scripts/setup.sh   the sanitizer tree
#   BUILD_TARGETS="bexmoor bexmoor-liveops" scripts/setup.sh    only those targets (./run.sh)
#   BUILD_BENCH=OFF scripts/setup.sh       without the benchmark programs (./test.sh outside CI)
#
# Every option that depends on the command is given on each configure, so a CI run's -Werror and
# header check do not stay behind in the tree for the next local build.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"

packages=(
  build-essential cmake ninja-build pkg-config git ccache
  libsdl2-dev libepoxy-dev libgl1-mesa-dri libegl-mesa0 libglx-mesa0 libegl-dev libgles-dev
  libstb-dev fonts-dejavu-core libbullet-dev libglm-dev
  libcurl4-openssl-dev libssl-dev ca-certificates libsqlite3-dev nlohmann-json3-dev libfmt-dev
  libpcre2-dev libcli11-dev libgtest-dev libgmock-dev libbenchmark-dev
  libcpp-httplib-dev xvfb xauth clang-format clang-tidy python3
  libpq-dev postgresql haproxy curl chromium nodejs
  clang-14  # the second compiler the task library's headers are checked with
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then
    as_root=()
  elif command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
  else
    echo "setup: these packages are missing and neither root nor sudo is available. Install them with:" >&2
    echo "  apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  "${as_root[@]}" apt-get update -qq
  "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

[ "${SETUP_SKIP_BUILD:-0}" = 1 ] && exit 0

build_dir=${BUILD_DIR:-build}
flavour=${BUILD_FLAVOUR:-release}
jobs=${JOBS:-$(nproc)}
args=(-G Ninja -S . -B "$build_dir")
case "$flavour" in
  release) args+=(-DCMAKE_BUILD_TYPE=Release) ;;
  debug)   args+=(-DCMAKE_BUILD_TYPE=Debug) ;;
  asan)    args+=(-DCMAKE_BUILD_TYPE=Debug -DBEXMOOR_SANITIZE=ON -DBEXMOOR_BUILD_BENCH=OFF) ;;
  *) echo "setup: unknown BUILD_FLAVOUR '$flavour' (release, debug, asan)" >&2; exit 2 ;;
esac
werror=OFF check_headers=OFF
if [ "${CI:-}" = true ]; then
  werror=ON
  [ "$flavour" = asan ] || check_headers=ON  # every header compiled on its own
fi
args+=(-DBEXMOOR_WERROR=$werror -DBEXMOOR_CHECK_HEADERS=$check_headers)
[ "$flavour" = asan ] || args+=(-DBEXMOOR_BUILD_BENCH="${BUILD_BENCH:-ON}")
if command -v ccache >/dev/null 2>&1; then
  args+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  # Paths inside the checkout are hashed relative to it, so a second clone (a CI run in another
  # folder) reuses what an earlier build compiled.
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$here} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
  # What ccache needs to cache units built with a precompiled header.
  export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
fi

if [ ! -f "$build_dir/build.ninja" ]; then
  cmake "${args[@]}"
else
  cmake "${args[@]}" >/dev/null
fi
read -r -a targets <<< "${BUILD_TARGETS:-}"
if [ "${#targets[@]}" -gt 0 ]; then
  cmake --build "$build_dir" -j "$jobs" --target "${targets[@]}"
else
  cmake --build "$build_dir" -j "$jobs"
fi
