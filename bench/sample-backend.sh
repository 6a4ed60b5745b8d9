# Sourced by bench.sh and start-order.sh: starts the sample back-end (built by the bench preset) on
# free ports with a fixed SMS code for the sample customer's log-in, its data in the folder $1, the
# command run behind the rest of the arguments (a taskset, or nothing). Sets backend_pid, and
# backend_env to the host variables that name it and the customer's number and code; a back-end that
# does not start is stopped, and the script ends with its output.
start_sample_backend() {
  local data=$1
  shift
  "$@" build-bench/devserver/yuelin-devserver --port 0 --chat-port 0 --data "$data" --sms-code 2468 \
    >"$data/ports" 2>&1 &
  backend_pid=$!
  for _ in $(seq 1 100); do
    [ "$(grep -c 'on 127.0.0.1:' "$data/ports")" -ge 2 ] && break
    sleep 0.1
  done
  local api_port chat_port
  api_port=$(sed -n 's/^listening on 127.0.0.1:\([0-9]*\).*/\1/p' "$data/ports")
  chat_port=$(sed -n 's/^chat on 127.0.0.1:\([0-9]*\).*/\1/p' "$data/ports")
  if [ -z "$api_port" ] || [ -z "$chat_port" ]; then
    echo "the sample back-end did not start:"
    cat "$data/ports"
    kill "$backend_pid" 2>/dev/null
    exit 1
  fi
  backend_env=(VL_API_BASE="http://127.0.0.1:$api_port" VL_WEB_BASE="http://127.0.0.1:$api_port"
    VL_IMAGE_BASE="http://127.0.0.1:$api_port/img/" VL_CHAT_HOST="127.0.0.1:$chat_port"
    YL_BENCH_LOGIN="13800000000 2468")
}
