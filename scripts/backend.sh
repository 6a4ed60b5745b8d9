# Starts the sample back-end for run.sh and points the app at it. Sourced, not run:
#   start_backend PROGRAM DATA_DIR PORT CHAT_PORT   (0 picks a free port)
# sets backend_pid and exports the VL_* host variables with the ports it really listens on, or
# says why it could not start and returns 1. stop_backend ends it and succeeds also when it is gone.

backend_pid=

# Whether something already answers on 127.0.0.1:PORT (bash's own /dev/tcp, no other tool needed).
port_taken() {
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

# What to do when it cannot start: a back-end may already run, and it holds its ports and its data
# folder. The second run's app needs a folder of its own as well: sharing the first one's settings,
# caches and chat database, a community chosen in one window would be the other's at its next start.
# The app folder named is the same at every refusal, so a later second run takes up the one before
# it left rather than leaving another behind.
advise_backend() {
  local app_data
  app_data="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build/app-data-2"
  echo "run.sh: a back-end holds its ports and its data folder while it runs. Stop the one that runs," \
    "or start another on free ports, with a data folder and an app folder of its own:" \
    "YL_PORT=0 YL_CHAT_PORT=0 YL_DATA_DIR=$1-2 XDG_DATA_HOME=$app_data ./run.sh" >&2
}

start_backend() {
  local program=$1 data=$2 port=$3 chat_port=$4
  local p
  for p in "$port" "$chat_port"; do
    if [[ $p != 0 ]] && port_taken "$p"; then
      echo "run.sh: the sample back-end could not start: port $p is taken." >&2
      advise_backend "$data"
      return 1
    fi
  done
  mkdir -p "$data"
  local log="$data/devserver.log" early
  # The program empties its log only once it holds the data folder. Until then the log may be
  # another back-end's, so what the program says on its console (that another one holds the folder,
  # or where it listens) is read from a file of its own.
  early=$(mktemp) || return 1
  "$program" --data "$data" --port "$port" --chat-port "$chat_port" --log "$log" >"$early" 2>&1 &
  backend_pid=$!
  local api= chat= waited=0
  # The program prints both addresses once it listens, or exits when it cannot.
  while [[ -z $api || -z $chat ]]; do
    if ! kill -0 "$backend_pid" 2>/dev/null; then
      wait "$backend_pid" 2>/dev/null || true
      backend_pid=
      local reason
      if [[ -s $early ]]; then reason=$(tail -n 3 "$early"); else reason=$(tail -n 3 "$log"); fi
      rm -f "$early"
      echo "run.sh: the sample back-end could not start: $reason" >&2
      advise_backend "$data"
      return 1
    fi
    if ((waited >= 300)); then
      echo "run.sh: the sample back-end did not say where it listens within 30 s; see $log" >&2
      rm -f "$early"
      stop_backend
      return 1
    fi
    sleep 0.1
    waited=$((waited + 1))
    api=$(sed -n 's/^listening on \(127\.0\.0\.1:[0-9]*\)$/\1/p' "$early")
    chat=$(sed -n 's/^chat on \(127\.0\.0\.1:[0-9]*\);.*/\1/p' "$early")
  done
  rm -f "$early"
  # The back-end serves its pictures under /img/; the app puts its image base straight before a
  # picture's path until a reply names the prefix, as on a first start before any login.
  export VL_API_BASE="http://$api" VL_IMAGE_BASE="http://$api/img/" VL_WEB_BASE="http://$api" VL_CHAT_HOST="$chat"
  echo "run.sh: the sample back-end (pid $backend_pid) listens on $api, its chat on $chat (log: $log)"
}

stop_backend() {
  if [[ -n $backend_pid ]]; then
    kill "$backend_pid" 2>/dev/null || true
    wait "$backend_pid" 2>/dev/null || true
    backend_pid=
  fi
  return 0
}
