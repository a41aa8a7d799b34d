#!/usr/bin/env bash
# Runs clang-tidy with the repository's .clang-tidy over the sources under the given folders
# (default: the framework and the engine core), using the compile commands of build/ (or
# BUILD_DIR). Fails on any finding.
#
#   scripts/check_tidy.sh                      src/framework src/engine/core
#   scripts/check_tidy.sh src/flow             one folder
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build_dir=${BUILD_DIR:-build}
jobs=${JOBS:-$(nproc)}
if [ ! -f "$build_dir/compile_commands.json" ]; then
  echo "check_tidy: $build_dir/compile_commands.json is missing (run scripts/setup.sh first)" >&2
  exit 1
fi
# clang reads GCC's compile commands: drop the GCC-only warning switches and -Werror, which clang
# would turn into errors of its own (the checks' findings are errors through .clang-tidy anyway),
# and GCC's precompiled header, which clang cannot read (each file then parses its headers itself).
commands=$(mktemp -d)
trap 'rm -rf "$commands"' EXIT
sed -E 's/ -Wno-(restrict|array-bounds|stringop-overflow|stringop-overread)//g; s/ -Werror//g;
        s/ -Winvalid-pch//g; s/ -fpch-preprocess//g; s# -include [^ ]*cmake_pch\.hxx##g' \
  "$build_dir/compile_commands.json" > "$commands/compile_commands.json"
folders=("$@")
[ ${#folders[@]} -gt 0 ] || folders=(src/framework src/engine/core)
# Only files this build compiles: the browser flavours (*/web/*.cpp) need emscripten's headers.
mapfile -t files < <(git ls-files "${folders[@]/%//*.cpp}" | while read -r f; do
  grep -qF "\"file\": \"$PWD/$f\"" "$commands/compile_commands.json" && echo "$f"; done)
echo "tidy: ${#files[@]} files in ${folders[*]}"
printf '%s\n' "${files[@]}" | xargs -P "$jobs" -n 4 clang-tidy -p "$commands" --quiet 2>/dev/null
echo "tidy: no findings"
