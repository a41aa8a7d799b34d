#!/usr/bin/env bash
# Fails when a tracked C++ file differs from what clang-format makes of it with the repository's
# .clang-format, and names the files. Fix with: git ls-files '*.cpp' '*.h' | xargs clang-format -i
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
if ! command -v clang-format >/dev/null 2>&1; then
  echo "check_format: clang-format is not installed (scripts/setup.sh installs it)" >&2
  exit 1
fi
count=$(git ls-files '*.cpp' '*.h' | wc -l)
report=$(git ls-files -z '*.cpp' '*.h' | xargs -0 -P 4 -n 40 clang-format --dry-run -Werror 2>&1 || true)
bad=$(printf '%s\n' "$report" | grep -oE '^[^:]+\.(cpp|h):[0-9]+:[0-9]+: error' | cut -d: -f1 | sort -u || true)
if [ -n "$bad" ]; then
  printf 'check_format: not formatted: %s\n' $bad
fi
n=$(printf '%s' "$bad" | grep -c . || true)
echo "format: $count files, $n unformatted"
[ "$n" -eq 0 ]
