#!/usr/bin/env bash
# Prepares the browser build: installs Debian's emscripten (and what building with it needs),
# fetches the Debian source packages of the libraries the game links, and builds them with emcc
# into build-web/ (or WEB_DIR). Safe to run again: finished steps are skipped.
#
#   scripts/setup-web.sh                  install, fetch, build the libraries
#   WEB_SKIP_INSTALL=1 scripts/setup-web.sh   no apt-get (everything already installed)
#   JOBS=2 scripts/setup-web.sh           parallel compile jobs (default 2)
#
# Layout under build-web/:
#   sources/     the unpacked Debian source packages (apt-get source)
#   em-cache/    emscripten's system libraries, built for our flags on first use
#   deps/lib     libSDL2.a libBullet*.a libLinearMath.a libsqlite3.a libpcre2-8.a libfmt.a
#   deps/include one folder per library (SDL2, bullet, sqlite, pcre2, fmt-root, and copies of the
#                header-only glm-root, nlohmann-root, CLI-root, stb from the Debian -dev packages): the host's
#                /usr/include is never on the browser build's include path, since it would pull in
#                the host's C library headers.
#   deps/fonts   DejaVuSans.ttf, packed into the page
#   deps/link-funcs.txt  the JavaScript library functions SDL2 calls (passed to emcc as @file)
#
# What this script makes depends on nothing but this script, so it is kept once per machine and
# recipe: in ${BEXMOOR_WEB_CACHE:-~/.cache/bexmoor-web}/<hash of this script>/, which build-web/
# links to (sources, em-cache, deps, obj). A second clone, or a CI run in a fresh checkout, finds
# it built. BEXMOOR_WEB_CACHE=none keeps everything inside build-web/ instead.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
web=${WEB_DIR:-$here/build-web}
jobs=${JOBS:-2}
mkdir -p "$web"
cache_root=${BEXMOOR_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/bexmoor-web}
if [ "$cache_root" != none ]; then
  recipe=$(sha256sum "${BASH_SOURCE[0]}" | cut -c1-16)
  store=$cache_root/$recipe
  mkdir -p "$store"
  for d in sources em-cache deps obj sqlite-host; do
    # A folder from before the shared store moves into it when the store has none yet.
    if [ -d "$web/$d" ] && [ ! -L "$web/$d" ]; then
      if [ -e "$store/$d" ]; then rm -rf "${web:?}/$d"; else mv "$web/$d" "$store/$d"; fi
    fi
    mkdir -p "$store/$d"
    ln -sfn "$store/$d" "$web/$d"
  done
  [ -f "$store/em-cache.stamp" ] && touch "$web/em-cache.stamp"
  # One builder at a time per recipe (two CI runs on one machine wait for each other).
  exec 9>"$store/.lock"
  flock 9
fi
src=$web/sources
deps=$web/deps
obj=$web/obj
mkdir -p "$src" "$deps/lib" "$deps/include" "$obj"

log() { echo "setup-web: $*"; }

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then as_root=(sudo); else as_root=(false); fi
fi

# --- packages -------------------------------------------------------------------------------
packages=(emscripten nodejs node-acorn tcl dpkg-dev xz-utils python3 build-essential cmake ninja-build chromium libglm-dev nlohmann-json3-dev libstb-dev libcli11-dev fonts-dejavu-core brotli python3-fonttools)
if [ "${WEB_SKIP_INSTALL:-0}" != 1 ]; then
  missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  # apt-get source needs a deb-src line for bookworm.
  need_src=1
  if grep -rqsE '^(Types:.*deb-src|deb-src .*bookworm)' /etc/apt/sources.list /etc/apt/sources.list.d/; then need_src=0; fi
  if [ "${#missing[@]}" -gt 0 ] || [ "$need_src" = 1 ]; then
    if [ "${as_root[*]}" = false ]; then
      echo "setup-web: need root (or sudo) to install ${missing[*]} and add a deb-src source" >&2
      exit 1
    fi
    if [ "$need_src" = 1 ]; then
      log "adding the bookworm deb-src source"
      "${as_root[@]}" tee /etc/apt/sources.list.d/bexmoor-deb-src.sources >/dev/null <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
    fi
    export DEBIAN_FRONTEND=noninteractive
    "${as_root[@]}" apt-get update -qq
    if [ "${#missing[@]}" -gt 0 ]; then
      log "installing ${missing[*]}"
      "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
  fi
fi

# emscripten's own settings: a private, writable cache of system libraries and Debian's acorn.
export NODE_PATH=/usr/share/nodejs
export EM_CACHE=$web/em-cache
export EM_FROZEN_CACHE=
export EMCC_CORES=$jobs  # emscripten builds its system libraries with this many jobs
command -v emcc >/dev/null || { echo "setup-web: emcc not found (install emscripten)" >&2; exit 1; }

# --- sources --------------------------------------------------------------------------------
# Versions pinned to the ones bookworm's source index lists (the security suite has no deb-src).
declare -A source_dirs=(
  [libsdl2]=libsdl2-2.26.5+dfsg [bullet]=bullet-3.24+dfsg [sqlite3]=sqlite3-3.40.1
  [pcre2]=pcre2-10.42 [fmtlib]=fmtlib-9.1.0+ds1
)
declare -A source_pins=([pcre2]=10.42-1)
for pkg in "${!source_dirs[@]}"; do
  if [ ! -d "$src/${source_dirs[$pkg]}" ]; then
    spec=$pkg
    [ -n "${source_pins[$pkg]:-}" ] && spec="$pkg=${source_pins[$pkg]}"
    log "fetching the Debian source of $spec"
    # apt-get checks the downloaded files against the signed source index before unpacking.
    (cd "$src" && apt-get source -qq "$spec" >/dev/null)
  fi
done

# --- helpers --------------------------------------------------------------------------------
# compile_lib <name> <flags file> <source files...>: compiles each source with emcc (JOBS at a
# time) into obj/<name>/ and archives them into deps/lib/lib<name>.a. Skipped when the archive exists.
compile_lib() {
  local name=$1 flags=$2
  shift 2
  local lib=$deps/lib/lib$name.a
  if [ -f "$lib" ]; then return; fi
  local out=$obj/$name
  mkdir -p "$out"
  log "building lib$name.a ($# files)"
  local start=$SECONDS
  printf '%s\n' "$@" | xargs -P "$jobs" -I{} sh -c '
    f=$1; out=$2; flags=$3
    o=$out/$(echo "$f" | md5sum | cut -c1-12)-$(basename "${f%.*}").o
    [ -f "$o" ] && exit 0
    # Written aside and renamed: a build cut off half way never leaves a torn object behind.
    case "$f" in
      *.c) emcc @"$flags" -c "$f" -o "$o.tmp" ;;
      *) em++ @"$flags" -c "$f" -o "$o.tmp" ;;
    esac && mv "$o.tmp" "$o"' _ {} "$out" "$flags"
  emar rcs "$lib.tmp" "$out"/*.o
  mv "$lib.tmp" "$lib"
  log "lib$name.a built in $((SECONDS - start)) s"
}

# System libraries first (one-time, about 2.5 minutes on 2 cores), so the parallel compiles below
# do not each try to build them.
if [ ! -f "$web/em-cache.stamp" ]; then
  log "building emscripten's system libraries into $EM_CACHE"
  echo 'int main(){return 0;}' >"$obj/probe.cpp"
  em++ -O2 -fexceptions "$obj/probe.cpp" -o "$obj/probe.js"
  touch "$web/em-cache.stamp"
  [ -n "${store:-}" ] && touch "$store/em-cache.stamp"
fi

common=(-O2 -fexceptions -w)

# --- SDL2 -----------------------------------------------------------------------------------
sdl=$src/${source_dirs[libsdl2]}
if [ ! -f "$deps/lib/libSDL2.a" ]; then
  printf '%s\n' "${common[@]}" -I"$sdl/include" -I"$sdl/src" >"$obj/sdl2.flags"
  mapfile -t sdl_sources < <(
    cd "$sdl/src"
    ls ./*.c atomic/*.c audio/*.c audio/disk/*.c audio/dummy/*.c audio/emscripten/*.c cpuinfo/*.c \
      dynapi/*.c events/*.c file/*.c filesystem/emscripten/*.c haptic/*.c haptic/dummy/*.c \
      joystick/*.c joystick/emscripten/*.c joystick/virtual/*.c libm/*.c loadso/dlopen/*.c \
      locale/*.c locale/emscripten/*.c misc/*.c misc/emscripten/*.c power/*.c power/emscripten/*.c \
      render/*.c render/*/*.c sensor/*.c sensor/dummy/*.c stdlib/*.c thread/*.c thread/generic/*.c \
      timer/*.c timer/unix/*.c video/*.c video/emscripten/*.c video/yuv2rgb/*.c | sed "s|^|$sdl/src/|"
  )
  compile_lib SDL2 "$obj/sdl2.flags" "${sdl_sources[@]}"
fi
mkdir -p "$deps/include/SDL2"
cp -u "$sdl"/include/*.h "$deps/include/SDL2/"
# The functions SDL2's JavaScript glue calls; '$' names do not survive a ninja command line.
printf '%s\n' "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=['\$autoResumeAudioContext','\$dynCall']" >"$deps/link-funcs.txt"

# --- Bullet ---------------------------------------------------------------------------------
bullet=$src/${source_dirs[bullet]}
printf '%s\n' "${common[@]}" -I"$bullet/src" >"$obj/bullet.flags"
for part in LinearMath BulletCollision BulletDynamics; do
  mapfile -t files < <(find "$bullet/src/$part" -name '*.cpp' | sort)
  compile_lib "$part" "$obj/bullet.flags" "${files[@]}"
done
mkdir -p "$deps/include/bullet"
(cd "$bullet/src" && find . -name '*.h' -exec cp --parents -u {} "$deps/include/bullet/" \;)

# --- SQLite (the amalgamation is generated on the host with tclsh) ---------------------------
sqlite=$src/${source_dirs[sqlite3]}
if [ ! -f "$web/sqlite-host/sqlite3.c" ]; then
  log "generating the SQLite amalgamation"
  mkdir -p "$web/sqlite-host"
  (cd "$web/sqlite-host" && "$sqlite/configure" --quiet >/dev/null && make -s sqlite3.c >/dev/null)
fi
printf '%s\n' "${common[@]}" -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DQS=0 >"$obj/sqlite3.flags"
compile_lib sqlite3 "$obj/sqlite3.flags" "$web/sqlite-host/sqlite3.c"
mkdir -p "$deps/include/sqlite"
cp -u "$web/sqlite-host/sqlite3.h" "$web/sqlite-host/sqlite3ext.h" "$deps/include/sqlite/"

# --- PCRE2 (8-bit, Unicode, no JIT: a browser cannot run generated machine code) -----------
pcre=$src/${source_dirs[pcre2]}
mkdir -p "$obj/pcre2-gen"
cp -u "$pcre/src/config.h.generic" "$obj/pcre2-gen/config.h"
cp -u "$pcre/src/pcre2.h.generic" "$obj/pcre2-gen/pcre2.h"
cp -u "$pcre/src/pcre2_chartables.c.dist" "$obj/pcre2-gen/pcre2_chartables.c"
printf '%s\n' "${common[@]}" -DHAVE_CONFIG_H -DPCRE2_CODE_UNIT_WIDTH=8 -DSUPPORT_UNICODE -DPCRE2_STATIC \
  -I"$obj/pcre2-gen" -I"$pcre/src" >"$obj/pcre2.flags"
pcre_files=()
for f in auto_possess compile config context convert dfa_match error extuni find_bracket jit_compile maketables \
  match match_data newline ord2utf pattern_info script_run serialize string_utils study substitute substring \
  tables ucd valid_utf xclass; do
  pcre_files+=("$pcre/src/pcre2_$f.c")
done
compile_lib pcre2-8 "$obj/pcre2.flags" "${pcre_files[@]}" "$obj/pcre2-gen/pcre2_chartables.c"
mkdir -p "$deps/include/pcre2"
cp -u "$obj/pcre2-gen/pcre2.h" "$deps/include/pcre2/"

# --- fmt ------------------------------------------------------------------------------------
fmt=$src/${source_dirs[fmtlib]}
printf '%s\n' "${common[@]}" -std=c++20 -I"$fmt/include" >"$obj/fmt.flags"
compile_lib fmt "$obj/fmt.flags" "$fmt/src/format.cc" "$fmt/src/os.cc"
mkdir -p "$deps/include/fmt-root/fmt"
cp -u "$fmt"/include/fmt/*.h "$deps/include/fmt-root/fmt/"

# --- header-only libraries, each in a folder of its own -------------------------------------
for d in glm nlohmann CLI; do
  mkdir -p "$deps/include/$d-root"
  [ -d "$deps/include/$d-root/$d" ] || cp -r "/usr/include/$d" "$deps/include/$d-root/$d"
done
mkdir -p "$deps/include/stb"
cp -u /usr/include/stb/*.h "$deps/include/stb/"
# The desktop links Debian's libstb; in the browser the implementations the engine calls are
# compiled from the same headers.
mkdir -p "$obj/stb-gen"
cat >"$obj/stb-gen/stb.c" <<'EOF_STB'
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb_rect_pack.h>
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
EOF_STB
printf '%s\n' "${common[@]}" -I"$deps/include/stb" >"$obj/stb.flags"
compile_lib stb "$obj/stb.flags" "$obj/stb-gen/stb.c"

# The UI's font: the page carries it at the path the engine reads it from on the desktop.
mkdir -p "$deps/fonts"
cp -u /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf "$deps/fonts/"

log "libraries ready in $deps:"
ls -l "$deps/lib" | awk 'NR > 1 { printf "  %-24s %8d KB\n", $9, $5 / 1024 }'
