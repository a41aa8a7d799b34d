#!/usr/bin/env bash
# Compiles every header of the task library and the routine scheduler on its own with clang 14
# and libstdc++ (a second compiler beside the GCC of the main build), plus any source files
# given, so code that only GCC accepts is caught.
#   scripts/check_clang_headers.sh [CLANG] [extra.cpp ...]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
clang=${1:-clang++-14}
shift || true
flags=(-std=c++20 -stdlib=libstdc++ -fsyntax-only -Wall -Wextra -Werror -I "$here/src" -I "$here/tests")
failed=0
count=0
for header in "$here"/src/framework/tasks/*.h "$here"/src/framework/tasks/internal/*.h \
              "$here"/src/framework/scheduling/*.h "$here"/src/framework/scheduling/internal/*.h \
              "$here"/src/framework/utils/AtomicEvent.h "$here"/src/engine/core/CancellationToken.h; do
  [ -f "$header" ] || continue
  count=$((count + 1))
  if ! printf '#include "%s"\n' "$header" | "$clang" "${flags[@]}" -x c++ - 2>/tmp/clang-check.$$; then
    echo "clang check: $header does not compile:" >&2
    cat /tmp/clang-check.$$ >&2
    failed=1
  fi
done
for source in "$@"; do
  count=$((count + 1))
  if ! "$clang" "${flags[@]}" "$source" 2>/tmp/clang-check.$$; then
    echo "clang check: $source does not compile:" >&2
    cat /tmp/clang-check.$$ >&2
    failed=1
  fi
done
rm -f /tmp/clang-check.$$
echo "clang check: $count file(s) with $clang"
exit $failed
