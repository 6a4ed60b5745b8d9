#!/usr/bin/env bash
# Builds the benchmarks in Release and runs the comparisons (cold start, replies, lists, region
# database) in several rounds, each comparison setting the app against a yardstick in the same run.
# Every figure is printed as the median of the rounds with its spread and how many rounds met its
# goal; a goal counts as met when the median of at least five rounds meets it: the cores of this
# machine change speed by a third from run to run, so one slow round says more of them than of us.
#   ROUNDS=5 ./bench.sh        more rounds (default 3)
#   ONLY="region lists" ./bench.sh   only those comparisons (start, online, replies, region, lists)
set -euo pipefail
cd "$(dirname "$0")"
source bench/sample-backend.sh

bash scripts/bootstrap.sh
cmake --preset bench >/dev/null
cmake --build --preset bench -j"${BENCH_JOBS:-3}"
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}

out=build-bench/bench
rounds=${ROUNDS:-3}
log=$(mktemp)
# What the run started and made, undone at its end whatever way it ends.
cleanup=("rm -f $log")
trap 'for c in "${cleanup[@]}"; do $c 2>/dev/null; done' EXIT
only=" ${ONLY:-start online replies region lists} "
runs() { [[ $only == *" $1 "* ]]; }
# The start on a display: one X server (Xvfb) for every round, on the core the comparisons run on,
# which the app and the bare window both draw to through the xcb platform.
if runs start; then
  display_number=$(mktemp)
  core=$(taskset -cp $$ | sed 's/.*: *//; s/[-,].*//')
  taskset -c "$core" Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$display_number" 2>/dev/null &
  xvfb=$!
  cleanup+=("kill $xvfb" "rm -f $display_number")
  for _ in $(seq 100); do [[ -s $display_number ]] && break; sleep 0.1; done
  display=:$(cat "$display_number")
fi

if runs online; then
  # The online and logged-in starts run against the sample back-end, started here once for every
  # round, on the cores other than the one the comparisons keep to (OneCore.h).
  server_data=$(mktemp -d)
  server_cores=$(python3 -c 'import os; c = sorted(os.sched_getaffinity(0)); print(",".join(map(str, c[1:] or c)))')
  start_sample_backend "$server_data" taskset -c "$server_cores"
  cleanup+=("kill $backend_pid" "rm -rf $server_data")
  online_env=("${backend_env[@]}")
fi
for round in $(seq 1 "$rounds"); do
  if runs start; then
  echo "== round $round of $rounds: cold start =="
  "$out/yl_bench_start" "${START_RUNS:-15}" | tee -a "$log"
  echo "== round $round of $rounds: cold start on a display (xcb under Xvfb $display) =="
  QT_QPA_PLATFORM=xcb DISPLAY=$display "$out/yl_bench_start" "${START_RUNS:-15}" | tee -a "$log"
  fi
  if runs online; then
    echo "== round $round of $rounds: start online and logged in =="
    env "${online_env[@]}" "$out/yl_bench_online" "${START_RUNS:-15}" | tee -a "$log"
  fi
  if runs replies; then
  echo "== round $round of $rounds: replies =="
  "$out/yl_bench_micro" --benchmark_repetitions="${MICRO_REPETITIONS:-5}" \
    --benchmark_report_aggregates_only=true | tee -a "$log"
  fi
  if runs region; then
  echo "== round $round of $rounds: region database =="
  "$out/yl_bench_regions" --benchmark_repetitions="${MICRO_REPETITIONS:-5}" \
    --benchmark_report_aggregates_only=true | tee -a "$log"
  fi
  if runs lists; then
  echo "== round $round of $rounds: lists =="
  "$out/yl_bench_lists" | tee -a "$log"
  fi
done

echo
echo "== results: median of $rounds rounds, spread (lowest – highest), the rounds that met the goal and the median against it =="
awk -F'\t' -v rounds="$rounds" '
  $1 != "FIGURE" { next }
  !($2 in count) { order[++names] = $2; unit[$2] = $4; goal[$2] = $5 }
  {
    values[$2, ++count[$2]] = $3
    if ($5 != "") {
      split($5, g, " ")
      ok = (g[1] == "<=") ? ($3 + 0 <= g[2] + 0) : (g[1] == "<") ? ($3 + 0 < g[2] + 0) : 0
      if (ok) met[$2]++
    }
  }
  function fmt(v) { return sprintf(v >= 100 ? "%.0f" : v >= 10 ? "%.1f" : "%.2f", v) }
  END {
    print "| Figure | Median | Spread | Goal | Rounds that met it; the median |"
    print "|---|---|---|---|---|"
    for (i = 1; i <= names; i++) {
      n = order[i]; c = count[n]
      for (j = 1; j <= c; j++) v[j] = values[n, j] + 0
      for (j = 2; j <= c; j++) for (k = j; k > 1 && v[k - 1] > v[k]; k--) { t = v[k]; v[k] = v[k - 1]; v[k - 1] = t }
      median = (c % 2) ? v[(c + 1) / 2] : (v[c / 2] + v[c / 2 + 1]) / 2
      u = unit[n] == "" ? "" : " " unit[n]
      verdict = ""
      if (goal[n] != "") {
        split(goal[n], g, " ")
        mok = (g[1] == "<=") ? (median <= g[2] + 0) : (g[1] == "<") ? (median < g[2] + 0) : 0
        verdict = sprintf("%d of %d; median %s", met[n] + 0, c,
                          !mok ? "NOT MET" : c >= 5 ? "met" : "meets it (met needs five rounds)")
      }
      printf "| %s | %s%s | %s – %s | %s | %s |\n", n, fmt(median), u, fmt(v[1]), fmt(v[c]), goal[n], verdict
    }
  }' "$log"

# The slowest scroll frame is set by the machine as much as by the view: each round's beside the
# yardstick's slowest of the same round.
awk -F'\t' '
  $1 != "FIGURE" { next }
  $2 ~ /slowest scroll frame of QListView/ { sub(/: slowest scroll frame of QListView.*/, "", $2); list[$2, ++nl[$2]] = $3; next }
  $2 ~ /slowest scroll frame$/ { sub(/: slowest scroll frame$/, "", $2); if (!($2 in nt)) order[++n] = $2; table[$2, ++nt[$2]] = $3 }
  END {
    if (n) print "\nSlowest scroll frame by round, TableView (QListView in the same round):"
    for (i = 1; i <= n; i++) {
      line = "  " order[i] ":"
      for (r = 1; r <= nt[order[i]]; r++) line = line sprintf(" %.2f ms (%.2f)", table[order[i], r], list[order[i], r])
      print line
    }
  }' "$log"
