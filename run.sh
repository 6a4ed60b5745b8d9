#!/usr/bin/env bash
# Installs what is missing, builds, starts the sample back-end on 127.0.0.1 and opens the app.
set -euo pipefail
cd "$(dirname "$0")"

bash scripts/bootstrap.sh
cmake --preset default >/dev/null
cmake --build --preset default -j"$(nproc)"

server_pid=
if [[ -x build/devserver/yuelin-devserver ]]; then
  build/devserver/yuelin-devserver --data "${YL_DATA_DIR:-build/devserver-data}" &
  server_pid=$!
  trap '[[ -n "$server_pid" ]] && kill "$server_pid" 2>/dev/null' EXIT
fi

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "run.sh: no display; running the app under xvfb-run (it shows nothing on screen)"
  xvfb-run -a build/yuelin "$@"
else
  build/yuelin "$@"
fi
