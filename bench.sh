#!/usr/bin/env bash
# Builds and runs every benchmark program in bench/. Each program reports its figures beside a
# baseline measured in the same run. Arguments go to every program (e.g. --benchmark_filter=Task).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
scripts/setup.sh
status=0
for b in build/bench/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b") =="
  "$b" --benchmark_counters_tabular=true "$@" || status=1
done
exit $status
