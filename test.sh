#!/usr/bin/env bash
# Installs what is missing, builds and runs every test. `./test.sh --asan` does the same under
# AddressSanitizer and UndefinedBehaviorSanitizer (with clang; the same build holds the fuzz
# targets), and `./test.sh --ci` builds as CI does: like the default, without debug information.
set -euo pipefail
cd "$(dirname "$0")"

preset=default
bootstrap=()
case "${1:-}" in
  --asan) preset=asan; bootstrap=(--clang) ;;
  --ci) preset=ci ;;
esac

bash scripts/bootstrap.sh "${bootstrap[@]}"
source scripts/configure.sh
configure_once "$preset"
cmake --build --preset "$preset" -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
if [[ "$preset" == asan ]]; then
  # Qt and its plugins leak by design at exit; the leak checker would drown the real faults. The
  # web engine frees some of its own objects with a sized delete of another size, inside the
  # library, where nothing of ours is involved.
  export ASAN_OPTIONS=detect_leaks=0:abort_on_error=0:new_delete_type_mismatch=0
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fi
# Every test runs once: one that fails now and then is a fault to find, in the test or the code,
# never one to run again. Many tests spend part of their time waiting on a server or a web page, so
# one more test than there are cores keeps the cores busy.
ctest --preset "$preset" -j"$(($(nproc) + 1))"
