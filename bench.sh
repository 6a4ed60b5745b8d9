#!/usr/bin/env bash
# Builds the benchmarks in Release and runs the comparisons (cold start, replies, lists, region
# database) in several rounds, each comparison setting the app against a yardstick in the same run.
# Every figure is printed as the median of the rounds with its spread and how many rounds met its
# goal; a goal counts as met when the median of at least five rounds meets it: the cores of this
# machine change speed by a third from run to run, so one slow round says more of them than of us.
#   ROUNDS=5 ./bench.sh        more rounds (default 3)
#   ONLY="region lists" ./bench.sh   only those comparisons (start, online, replies, region, lists)
# A comparison that fails says so and is run again (up to three times in a round); the table is
# printed whatever fails, and the run then ends with the comparisons that never ran through.
set -euo pipefail
cd "$(dirname "$0")"
source bench/sample-backend.sh

bash scripts/bootstrap.sh
cmake --preset bench >/dev/null
cmake --build --preset bench -j"${BENCH_JOBS:-3}"
export QT_QPA_PLATFORM=offscreen

out=build-bench/bench
rounds=${ROUNDS:-3}
log=$(mktemp)
attempt_log=$(mktemp)
# What the run started and made, undone at its end whatever way it ends.
cleanup=("rm -f $log $attempt_log")
trap 'for c in "${cleanup[@]}"; do $c 2>/dev/null; done' EXIT
# Qt's runtime folder, where the session names none, goes with the run.
if [[ -z ${XDG_RUNTIME_DIR:-} ]]; then
  export XDG_RUNTIME_DIR=$(mktemp -d)
  cleanup+=("rm -rf $XDG_RUNTIME_DIR")
fi
only=" ${ONLY:-start online replies region lists} "
runs() { [[ $only == *" $1 "* ]]; }
# The start on a display: one X server (Xvfb) for every round, on the core the comparisons run on,
# which the app and the bare window both draw to through the xcb platform. Without -noreset the
# server resets itself whenever its last client leaves, and a start that connects at that moment
# finds no display.
start_xvfb() {
  : >"$display_number"
  taskset -c "$core" Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$display_number" \
    2>/dev/null &
  xvfb=$!
  for _ in $(seq 100); do [[ -s $display_number ]] && break; sleep 0.1; done
  display=:$(cat "$display_number")
}
stop_xvfb() { kill "$xvfb"; }
if runs start; then
  display_number=$(mktemp)
  core=$(taskset -cp $$ | sed 's/.*: *//; s/[-,].*//')
  start_xvfb
  cleanup+=(stop_xvfb "rm -f $display_number")
fi
# Before each attempt of the display comparison, by this shell (which must know the server to stop
# it): after a failed attempt, a server started afresh, whether the last one is gone or not, as one
# that is going away may still take a connection it will never serve.
fresh_xvfb_after_failure() {
  if (($1 > 1)); then
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
    start_xvfb
  fi
}
start_on_display() {
  echo "(xcb under Xvfb $display)"
  QT_QPA_PLATFORM=xcb DISPLAY=$display "$out/yl_bench_start" "${START_RUNS:-15}"
}

if runs online; then
  # The online and logged-in starts run against the sample back-end, started here once for every
  # round, on the cores other than the one the comparisons keep to (OneCore.h).
  server_data=$(mktemp -d)
  server_cores=$(python3 -c 'import os; c = sorted(os.sched_getaffinity(0)); print(",".join(map(str, c[1:] or c)))')
  start_sample_backend "$server_data" taskset -c "$server_cores"
  cleanup+=("kill $backend_pid" "rm -rf $server_data")
  online_env=("${backend_env[@]}")
fi

# One comparison of a round: its figures count only from an attempt that ran through, so a failed
# one leaves nothing half in the table; it is run again, and one that fails every time is named at
# the end rather than ending the run. `before` names what each attempt needs first, given the
# attempt's number.
failed=()
compare() {
  local title=$1 attempt status
  shift
  for attempt in 1 2 3; do
    echo "== round $round of $rounds: $title =="
    if [[ -n ${before:-} ]]; then "$before" "$attempt"; fi
    if "$@" | tee "$attempt_log"; then
      cat "$attempt_log" >>"$log"
      return 0
    else
      status=$?
    fi
    echo "== round $round of $rounds: $title FAILED (exit status $status, attempt $attempt of 3) =="
  done
  failed+=("round $round: $title")
}

for round in $(seq 1 "$rounds"); do
  if runs start; then
    compare "cold start" "$out/yl_bench_start" "${START_RUNS:-15}"
    before=fresh_xvfb_after_failure compare "cold start on a display" start_on_display
  fi
  if runs online; then
    compare "start online and logged in" env "${online_env[@]}" "$out/yl_bench_online" "${START_RUNS:-15}"
  fi
  if runs replies; then
    compare "replies" "$out/yl_bench_micro" --benchmark_repetitions="${MICRO_REPETITIONS:-5}" \
      --benchmark_report_aggregates_only=true
  fi
  if runs region; then
    compare "region database" "$out/yl_bench_regions" --benchmark_repetitions="${MICRO_REPETITIONS:-5}" \
      --benchmark_report_aggregates_only=true
  fi
  if runs lists; then
    compare "lists" "$out/yl_bench_lists"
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
  function fmt(v, u) { return sprintf((u == "frames" && v == int(v)) || v >= 100 ? "%.0f" : v >= 10 ? "%.1f" : "%.2f", v) }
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
      printf "| %s | %s%s | %s – %s | %s | %s |\n", n, fmt(median, unit[n]), u, fmt(v[1], unit[n]), fmt(v[c], unit[n]),
        goal[n], verdict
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

if ((${#failed[@]})); then
  echo
  echo "Not measured, every attempt failed (their figures are missing from the table above):"
  printf '  %s\n' "${failed[@]}"
  exit 1
fi
