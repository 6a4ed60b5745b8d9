#!/usr/bin/env bash
# Builds the libFuzzer targets in the sanitizer build (`asan` preset, clang; its library is the one
# the sanitizer tests link, so after `./test.sh --asan` nothing is compiled again) and runs each for
# a bounded time on a copy of its seed corpus (fuzz/corpus/<target>/), so the committed seeds stay
# as they are. A crash, a hang, a leak or a sanitizer report fails the run and leaves the input in
# build-asan/artifacts/. FUZZ_SECONDS sets the time per target.
set -euo pipefail
cd "$(dirname "$0")/.."

targets=(fuzz_reply fuzz_records fuzz_archive fuzz_devserver)
bash scripts/bootstrap.sh --clang
cmake --preset asan >/dev/null
cmake --build --preset asan -j"${FUZZ_JOBS:-$(nproc)}" --target "${targets[@]}"

seconds=${FUZZ_SECONDS:-20}
export QT_QPA_PLATFORM=offscreen
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Qt's runtime folder, where the session names none, goes with the run's own files.
if [[ -z ${XDG_RUNTIME_DIR:-} ]]; then
  export XDG_RUNTIME_DIR=$work/runtime
  mkdir -m 700 "$XDG_RUNTIME_DIR"
fi
mkdir -p build-asan/artifacts
# The targets run side by side, as many at a time as there are cores, each for its full time; each
# one's report is printed whole once it ends.
fuzz() {
  local target=$1
  mkdir -p "$work/$target"
  cp -r "fuzz/corpus/$target/." "$work/$target/"
  build-asan/fuzz/$target "$work/$target" -artifact_prefix="build-asan/artifacts/$target-" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 \
    >"$work/$target.log" 2>&1
}
report() {
  local target=$1 status=$2
  echo "== $target (${seconds}s) =="
  cat "$work/$target.log"
  if [[ $status -ne 0 ]]; then
    echo "== $target failed ($status) =="
    failed=1
  fi
}
failed=0
slots=$(nproc)
pids=()
names=()
for target in "${targets[@]}"; do
  fuzz "$target" &
  pids+=($!)
  names+=("$target")
  if [[ ${#pids[@]} -ge $slots ]]; then
    status=0
    wait "${pids[0]}" || status=$?
    report "${names[0]}" "$status"
    pids=("${pids[@]:1}")
    names=("${names[@]:1}")
  fi
done
for i in "${!pids[@]}"; do
  status=0
  wait "${pids[$i]}" || status=$?
  report "${names[$i]}" "$status"
done
exit "$failed"
