#!/usr/bin/env bash
# The reference server against nginx, side by side in one run on loopback: both serve
# byte-identical copies of the /api/cards answer and of one card picture over TLS 1.3 with the
# server's own certificate, both write an access log, and wrk (-t4 -c32, keep-alive) measures
# them in turns (corvel, nginx, corvel, nginx) so that both see the same machine. For each
# address and server it prints requests per second, the 50th and 99th percentile latency and the
# server's CPU time per request (user + system time of its processes over the run, divided by
# the requests wrk completed), then the ratio corvel / nginx of the requests per second.
#
#   bench/server/compare-nginx.sh [path/to/corvel-server] [seconds per run] [nginx workers]
#
# SERVER_CPUS=0,1 runs both servers (not wrk) on those cores only (taskset), as on a small
# machine: their threads then compete for two cores while the load comes from elsewhere;
# WRK_CPUS=2-5 keeps wrk on cores of its own. CONTEND=1 (with SERVER_CPUS) also keeps one busy loop
# on each of those cores for the whole run, as other work on a small machine would: a server
# whose threads end up stacked on one core then shows it in its throughput and its p99.
#
# nginx runs with as many worker processes as the reference server gets network threads
# (--network-threads, 2 unless given), so that requests per second compare the servers, not the
# number of cores each may use; a server without that flag (an older build) uses its own threads,
# and then the CPU time per request is the figure to compare.
# Installs nginx-light and wrk from Debian when they are missing.
set -euo pipefail

here=$(cd "$(dirname "$0")/../.." && pwd)
server=${1:-$here/build/release/server/corvel-server}
seconds=${2:-10}
workers=${3:-2}

missing=()
command -v wrk >/dev/null 2>&1 || missing+=(wrk)
command -v nginx >/dev/null 2>&1 || [ -x /usr/sbin/nginx ] || missing+=(nginx-light)
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing ${missing[*]} with apt-get" >&2
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
fi
nginx_bin=$(command -v nginx || echo /usr/sbin/nginx)
if [ ! -x "$server" ]; then
  echo "no server at $server: build it first (bash scripts/build release --target corvel-server)" >&2
  exit 1
fi

work=$(mktemp -d)
server_pid=""
nginx_pid=""
busy_pids=()
cleanup() {
  for pid in ${busy_pids[@]+"${busy_pids[@]}"}; do kill "$pid" 2>/dev/null || true; done
  [ -n "$server_pid" ] && kill -TERM "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  [ -n "$nginx_pid" ] && kill -QUIT "$nginx_pid" 2>/dev/null && sleep 0.5
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

pin=()
if [ -n "${SERVER_CPUS:-}" ]; then
  pin=(taskset -c "$SERVER_CPUS")
  if [ "${CONTEND:-0}" = 1 ]; then
    for cpu in $(python3 -c "
import sys
out = []
for part in sys.argv[1].split(','):
    a, _, b = part.partition('-')
    out += range(int(a), int(b or a) + 1)
print(*out)" "$SERVER_CPUS"); do
      taskset -c "$cpu" sh -c 'while :; do :; done' &
      busy_pids+=($!)
    done
  fi
fi
threads_flag=()
# Its usage line (after an unknown flag, which makes it exit non-zero) names the flags it knows.
usage=$("$server" --help 2>&1 || true)
if grep -q -- --network-threads <<<"$usage"; then
  threads_flag=(--network-threads "$workers")
fi
${pin[@]+"${pin[@]}"} "$server" --data "$work/data" --port 0 "${threads_flag[@]}" >"$work/addresses" 2>"$work/corvel.log" &
server_pid=$!
for _ in $(seq 1 300); do
  grep -q -- '--ca-file' "$work/addresses" 2>/dev/null && break
  kill -0 "$server_pid" 2>/dev/null || { cat "$work/corvel.log" >&2; exit 1; }
  sleep 0.1
done
api=$(sed -n 's/^--api-base //p' "$work/addresses")
web=$(sed -n 's/^--web-host //p' "$work/addresses")
ca=$(sed -n 's/^--ca-file //p' "$work/addresses")
tls_dir=$(dirname "$ca")

# Byte-identical copies of the two answers for nginx.
mkdir -p "$work/root/api"
curl -s --cacert "$ca" "${api}cards" -o "$work/root/api/cards"
picture=$(grep -o '"asset_bundle_path":"[^"]*"' "$work/root/api/cards" | head -n 1 | sed 's/.*:"\(.*\)"/\1/')
mkdir -p "$work/root/$(dirname "$picture")"
curl -s --cacert "$ca" "${web}${picture}" -o "$work/root/$picture"
cmp -s "$work/root/$picture" "$work/data/pictures/$picture" || { echo "picture copy differs" >&2; exit 1; }

# nginx's workers run as an unprivileged user: they must be able to read the copies (the
# certificate and key are read by its master process).
chmod 755 "$work"
chmod -R a+rX "$work/root"
nginx_port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cat >"$work/nginx.conf" <<EOF
worker_processes $workers;
daemon off;
pid $work/nginx.pid;
error_log $work/nginx-error.log;
events { worker_connections 4096; }
http {
  access_log $work/nginx-access.log;
  client_body_temp_path $work/tmp; proxy_temp_path $work/tmp; fastcgi_temp_path $work/tmp;
  uwsgi_temp_path $work/tmp; scgi_temp_path $work/tmp;
  types { image/jpeg jpg; image/png png; }
  keepalive_requests 100000;
  server {
    listen 127.0.0.1:$nginx_port ssl;
    ssl_certificate $tls_dir/server-cert.pem;
    ssl_certificate_key $tls_dir/server-key.pem;
    ssl_protocols TLSv1.3;
    root $work/root;
    location = /api/cards { default_type "application/json; charset=utf-8"; add_header Cache-Control no-store; }
  }
}
EOF
mkdir -p "$work/tmp"
${pin[@]+"${pin[@]}"} "$nginx_bin" -c "$work/nginx.conf" -e "$work/nginx-error.log" &
nginx_pid=$!
for _ in $(seq 1 100); do
  curl -s --cacert "$ca" "https://127.0.0.1:$nginx_port/api/cards" -o "$work/nginx-cards" && break
  sleep 0.1
done
cmp -s "$work/nginx-cards" "$work/root/api/cards" || { echo "nginx does not serve the copy:" >&2; cat "$work/nginx-error.log" >&2; exit 1; }

# CPU ticks (user + system) of a process and its children threads; for nginx, of all its processes.
ticks() {
  local total=0
  for pid in "$@"; do
    [ -r "/proc/$pid/stat" ] || continue
    local fields
    fields=$(sed 's/^.*) //' "/proc/$pid/stat")
    set -- $fields
    total=$((total + ${12} + ${13}))
  done
  echo "$total"
}
nginx_pids() { echo "$nginx_pid" $(pgrep -P "$nginx_pid" || true); }
hz=$(getconf CLK_TCK)

declare -A rps
run() {  # name url pids...
  local name=$1 url=$2
  shift 2
  local before after out requests
  before=$(ticks "$@")
  out=$(${WRK_CPUS:+taskset -c "$WRK_CPUS"} wrk -t4 -c32 -d"${seconds}s" --latency "$url")
  after=$(ticks "$@")
  requests=$(echo "$out" | sed -n 's/^ *\([0-9]*\) requests in.*/\1/p')
  local r p50 p99 cpu
  r=$(echo "$out" | sed -n 's/^Requests\/sec: *//p')
  p50=$(echo "$out" | sed -n 's/^ *50% *//p')
  p99=$(echo "$out" | sed -n 's/^ *99% *//p')
  cpu=$(python3 -c "print(f'{($after - $before) / $hz / max($requests, 1) * 1e6:.0f}')")
  local errors
  errors=$(echo "$out" | grep -E 'Non-2xx|Socket errors' | tr '\n' ' ' || true)
  printf '  %-7s %10s req/s   p50 %8s   p99 %8s   CPU %5s us/request %s\n' "$name" "$r" "$p50" "$p99" "$cpu" "$errors"
  rps[$name]="${rps[$name]:-} $r"
}

echo "corvel: $server (network threads: ${threads_flag[1]:-its own choice}); nginx $("$nginx_bin" -v 2>&1 | sed 's/.*\///') with $workers workers"
echo "wrk -t4 -c32 -d${seconds}s, TLS 1.3, keep-alive, loopback, $(nproc) cores${SERVER_CPUS:+, servers on cores $SERVER_CPUS}${busy_pids[0]:+, each with a busy loop beside them}"
for address in "api/cards" "$picture"; do
  echo
  echo "== /$address ($(stat -c %s "$work/root/$address") bytes)"
  rps=()
  for round in 1 2; do
    run corvel "${web}$address" "$server_pid"
    run nginx "https://127.0.0.1:$nginx_port/$address" $(nginx_pids)
  done
  python3 - "${rps[corvel]}" "${rps[nginx]}" <<'EOF'
import sys
corvel = [float(x) for x in sys.argv[1].split()]
nginx = [float(x) for x in sys.argv[2].split()]
print(f"  ratio corvel/nginx (mean of the rounds): {sum(corvel) / len(corvel) / (sum(nginx) / len(nginx)):.2f}")
EOF
done
