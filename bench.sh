#!/usr/bin/env bash
# Builds the benchmarks in Release and runs the four comparisons: cold start, replies, lists and
# the region database. Each sets the app against a yardstick in the same run, so a busy machine
# moves both alike; the ratios are gathered and printed last.
set -euo pipefail
cd "$(dirname "$0")"

bash scripts/bootstrap.sh
cmake --preset bench >/dev/null
cmake --build --preset bench -j"${BENCH_JOBS:-3}"
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}

out=build-bench/bench
log=$(mktemp)
trap 'rm -f "$log"' EXIT
echo "== cold start =="
"$out/yl_bench_start" "${START_RUNS:-15}" | tee -a "$log"
echo "== replies and region database =="
"$out/yl_bench_micro" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true | tee -a "$log"
echo "== lists =="
"$out/yl_bench_lists" | tee -a "$log"

echo
echo "== results =="
grep '^RESULT ' "$log" | sed 's/^RESULT //'
