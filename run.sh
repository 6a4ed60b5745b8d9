#!/usr/bin/env bash
# Installs what is missing, builds, starts the sample back-end on 127.0.0.1 and opens the app
# against it. YL_PORT and YL_CHAT_PORT choose the back-end's ports (18080 and 18081 unless set; 0
# picks free ones); the app is pointed at the ports really in use, so it never talks to another
# server that happens to answer on the usual ones.
set -euo pipefail
cd "$(dirname "$0")"

bash scripts/bootstrap.sh
source scripts/configure.sh
configure_once default build
# Only the programs it runs: the tests, most of the build, are test.sh's.
cmake --build --preset default -j"$(nproc)" --target yuelin yuelin-devserver chat-staff

source scripts/backend.sh
finish() {
  local status=$?
  stop_backend
  exit "$status"
}
trap finish EXIT
start_backend build/devserver/yuelin-devserver "${YL_DATA_DIR:-build/devserver-data}" \
  "${YL_PORT:-18080}" "${YL_CHAT_PORT:-18081}"

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "run.sh: no display; running the app under xvfb-run (it shows nothing on screen)"
  xvfb-run -a build/yuelin "$@"
else
  build/yuelin "$@"
fi
