#!/usr/bin/env bash
# Throughput of the service as it scales out: one scripts/cluster with 4 server processes on
# one PostgreSQL database, and in the same run, with wrk (-c64, keep-alive, TLS):
#   alone     one server process, straight over its TLS port (no nginx), on that database
#   nginx+1   nginx in front of that one process
#   nginx+2   nginx in front of two processes
#   nginx+4   nginx in front of all four
#   tls+4     nginx in front of all four, encrypting again to their TLS ports instead of plain
#             HTTP to their loopback listeners (what the second encryption costs)
# for four requests: GET /api/cards (answered from memory), a coin draw (one card, a write
# transaction, by one of 2000 accounts), "hot": the same draw always by one account (every
# request waits for the one before on the account's row), and a market listing (a write
# transaction; each request lists another card). CORVEL_BENCH_REQUESTS="draw hot" picks some.
# For each it prints requests per second, the ratio to "alone", and the CPU time per request of
# the server processes, nginx, PostgreSQL and wrk itself (user + system time over the run /
# requests), which shows where the limit lies.
#
#   bench/server/cluster-scaling.sh [seconds per run]
#
# Every part runs on cores of its own (taskset), so that one process alone and four behind nginx
# are compared on what they are given, not on what else the machine runs:
#   CORVEL_BENCH_WRK_CPUS=0-2  CORVEL_BENCH_POSTGRES_CPUS=3-5  CORVEL_BENCH_NGINX_CPUS=6-9,14
#   CORVEL_BENCH_SERVER_CPUS="10 11 12 13"   (one CPU list per server process)
# nginx gets one worker per core of its list, wrk one thread per core of its; each server keeps
# its default threads. The machine's load average at the start is printed: other work on those
# cores moves the rates, far less the CPU per request.
#
# Needs wrk and GNU time (installed from Debian when missing) and what scripts/cluster needs.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-5}
wrk_cpus=${CORVEL_BENCH_WRK_CPUS:-0-2}
nginx_cpus=${CORVEL_BENCH_NGINX_CPUS:-6-9,14}
read -r -a server_cpus <<<"${CORVEL_BENCH_SERVER_CPUS:-10 11 12 13}"
if [ ${#server_cpus[@]} -ne 4 ]; then
  echo "CORVEL_BENCH_SERVER_CPUS must name four CPU lists, one per server process" >&2
  exit 2
fi
export CORVEL_CLUSTER_POSTGRES_CPUS=${CORVEL_BENCH_POSTGRES_CPUS:-3-5}
export CORVEL_CLUSTER_NGINX_CPUS=$nginx_cpus
for i in 0 1 2 3; do export "CORVEL_CLUSTER_SERVER_CPUS_$((i + 1))=${server_cpus[$i]}"; done
export CORVEL_NGINX_WORKERS=$(taskset -c "$nginx_cpus" nproc)
wrk_threads=$(taskset -c "$wrk_cpus" nproc)
echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg) (of $(nproc) cores);" \
  "wrk on $wrk_cpus, PostgreSQL on $CORVEL_CLUSTER_POSTGRES_CPUS, nginx on $nginx_cpus ($CORVEL_NGINX_WORKERS workers), servers on ${server_cpus[*]}"
users=2000
missing=()
command -v wrk >/dev/null 2>&1 || missing+=(wrk)
[ -x /usr/bin/time ] || missing+=(time)
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""; [ "$(id -u)" -ne 0 ] && sudo=sudo
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
fi
work=$(mktemp -d)
cluster_pid=""
cleanup() {
  for n in 1 2 tls; do bash "$here/scripts/cluster-nginx" stop "$work/nginx-$n" 2>/dev/null || true; done
  if [ -n "$cluster_pid" ]; then kill -TERM "$cluster_pid" 2>/dev/null || true; wait "$cluster_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

port=$((20000 + RANDOM % 10000))
bash "$here/scripts/cluster" --processes 4 --port "$port" --cards 60 >"$work/flags" 2>"$work/cluster.log" &
cluster_pid=$!
for _ in $(seq 1 1200); do
  grep -q "scripts/cluster: ready" "$work/cluster.log" 2>/dev/null && break
  kill -0 "$cluster_pid" 2>/dev/null || { cat "$work/cluster.log" >&2; exit 1; }
  sleep 0.1
done
mapfile -t server_pids < <(sed -n 's/^scripts\/cluster: server [0-9]* pid \([0-9]*\) port.*/\1/p' "$work/cluster.log")
mapfile -t server_ports < <(sed -n 's/^scripts\/cluster: server [0-9]* pid [0-9]* port \([0-9]*\) .*/\1/p' "$work/cluster.log")
mapfile -t upstream_ports < <(sed -n 's/^scripts\/cluster: server [0-9]* pid [0-9]* port [0-9]* upstream \([0-9]*\)/\1/p' "$work/cluster.log")
database=$(sed -n 's/.*PostgreSQL: \([^;]*\);.*/\1/p' "$work/cluster.log")
ca=$(sed -n 's/^--ca-file //p' "$work/flags")
data=$(dirname "$(dirname "$ca")")
pg_dir=$(echo "$database" | sed 's/.*host=\([^&]*\).*/\1/')
pg_pid=$(head -1 "$pg_dir/data/postmaster.pid")
nginx4_pid=$(cat "$(dirname "$data")/nginx/nginx.pid")

# Accounts with tokens md5(id) and coins to spare, and holdings enough for every listing.
psql -q "$database" <<SQL >/dev/null
INSERT INTO users(id, name, token_hash, coin, created_at, updated_at)
  SELECT i, 'bench' || i, encode(sha256(convert_to(md5(i::text), 'UTF8')), 'hex'), 1000000000,
         '2026-01-01T00:00:00.000000Z', '2026-01-01T00:00:00.000000Z'
  FROM generate_series(1, $users) i;
SELECT setval(pg_get_serial_sequence('users', 'id'), $users);
INSERT INTO holdings(user_id, card_id, created_at, updated_at)
  SELECT 1 + (g % $users), (SELECT id FROM cards ORDER BY id LIMIT 1),
         '2026-01-01T00:00:00.000000Z', '2026-01-01T00:00:00.000000Z'
  FROM generate_series(0, 1249999) g;
SQL
# holding h belongs to user 1 + ((h - 1) % users)
cat >"$work/draw.lua" <<LUA
math.randomseed(os.time())
local md5 = {}
for line in io.lines("$work/tokens") do md5[#md5 + 1] = line end
request = function()
  return wrk.format("GET", "/api/gacha?access_token=" .. md5[math.random(#md5)] .. "&series_id=coin&count=1")
end
LUA
cat >"$work/hot.lua" <<LUA
request = function()
  return wrk.format("GET", "/api/gacha?access_token=" .. "$(printf 1 | md5sum | cut -d' ' -f1)" .. "&series_id=coin&count=1")
end
LUA
cat >"$work/list.lua" <<LUA
local md5 = {}
for line in io.lines("$work/tokens") do md5[#md5 + 1] = line end
local counter = 0
setup = function(thread) thread:set("lane", counter); counter = counter + 1 end
local next_id
request = function()
  if next_id == nil then
    -- Each of the 4 threads lists the holdings of its own block of the run's range.
    local f = io.open("$work/list-start"); local start = tonumber(f:read("*l")); f:close()
    next_id = start + lane * 62500
  end
  local id = next_id
  next_id = next_id + 1
  local user = 1 + ((id - 1) % $users)
  return wrk.format("GET", "/api/user/create/market?access_token=" .. md5[user] .. "&holding_card_id=" .. id .. "&price=5")
end
LUA
psql -At "$database" -c "SELECT md5(i::text) FROM generate_series(1, $users) i" >"$work/tokens"

# Another nginx (on nginx's cores) in front of the first n servers' plain listeners, or of all
# four's TLS ports.
start_nginx() {
  local n="$1" p="$2" backends=()
  if [ "$n" = tls ]; then
    for i in 0 1 2 3; do backends+=("127.0.0.1:${server_ports[$i]}"); done
  else
    for i in $(seq 0 $((n - 1))); do backends+=("http://127.0.0.1:${upstream_ports[$i]}"); done
  fi
  taskset -c "$nginx_cpus" bash "$here/scripts/cluster-nginx" start "$work/nginx-$n" "$data" "$p" "${backends[@]}"
}
start_nginx 1 $((port + 1))
start_nginx 2 $((port + 2))
start_nginx tls $((port + 3))

cpu_of() {  # user + system clock ticks of the processes given and their children
  local total=0 pid child
  for pid in "$@"; do
    for child in "$pid" $(pgrep -P "$pid" || true); do
      if [ -r "/proc/$child/stat" ]; then
        total=$((total + $(awk '{print $14 + $15}' "/proc/$child/stat")))
      fi
    done
  done
  echo "$total"
}
ticks=$(getconf CLK_TCK)
next_listing=1

measure() {  # name port label path-or-script
  local name="$1" p="$2" label="$3" what="$4" script=() ts tn tp out rps requests
  case "$what" in
    draw) script=(-s "$work/draw.lua") ;;
    hot) script=(-s "$work/hot.lua") ;;
    list) script=(-s "$work/list.lua"); echo "$next_listing" >"$work/list-start" ;;
  esac
  local target="https://127.0.0.1:$p/api/cards"
  [ "$what" = cards ] || target="https://127.0.0.1:$p/"
  local nginx_pids=()
  case "$name" in
    nginx+1) nginx_pids=("$(cat "$work/nginx-1/nginx.pid")") ;;
    nginx+2) nginx_pids=("$(cat "$work/nginx-2/nginx.pid")") ;;
    nginx+4) nginx_pids=("$nginx4_pid") ;;
    tls+4) nginx_pids=("$(cat "$work/nginx-tls/nginx.pid")") ;;
  esac
  ts=$(cpu_of "${server_pids[@]}"); tn=$(cpu_of "${nginx_pids[@]}" 0); tp=$(cpu_of "$pg_pid")
  out=$(taskset -c "$wrk_cpus" /usr/bin/time -f 'wrk-cpu %U %S' wrk -t"$wrk_threads" -c64 -d"${seconds}s" --latency "${script[@]}" "$target" 2>&1)
  local tw
  tw=$(echo "$out" | awk '/^wrk-cpu/ {print ($2 + $3) * 1e6}')
  requests=$(echo "$out" | awk '/requests in/ {print $1}')
  rps=$(echo "$out" | awk '/^Requests\/sec/ {print $2}')
  local errors
  errors=$(echo "$out" | awk '/Non-2xx/ {print $5}')
  ts=$(( $(cpu_of "${server_pids[@]}") - ts )); tn=$(( $(cpu_of "${nginx_pids[@]}" 0) - tn )); tp=$(( $(cpu_of "$pg_pid") - tp ))
  [ "$what" = list ] && next_listing=$((next_listing + 250000))
  awk -v n="$name" -v l="$label" -v r="$rps" -v q="$requests" -v s="$ts" -v x="$tn" -v g="$tp" -v t="$ticks" -v e="${errors:-0}" -v w="$tw" \
    'BEGIN { printf "%-8s %-8s %10.0f req/s  cpu/req us: servers %6.0f  nginx %6.0f  postgres %6.0f  wrk %6.0f  non-2xx %s\n", l, n, r, s/t/q*1e6, x/t/q*1e6, g/t/q*1e6, w/q, e }'
  echo "$label $name $rps" >>"$work/results"
}

for what in ${CORVEL_BENCH_REQUESTS:-cards draw hot list}; do
  measure alone "${server_ports[0]}" "$what" "$what"
  measure nginx+1 $((port + 1)) "$what" "$what"
  measure nginx+2 $((port + 2)) "$what" "$what"
  measure nginx+4 "$port" "$what" "$what"
  measure tls+4 $((port + 3)) "$what" "$what"
done
echo
awk '{ rps[$1 " " $2] = $3; if ($2 == "alone") base[$1] = $3 }
     END { for (w in base) printf "%-6s nginx+1 %.2fx  nginx+2 %.2fx  nginx+4 %.2fx  tls+4 %.2fx of one process alone; nginx+4 %.2fx of nginx+1\n", w,
           rps[w " nginx+1"] / base[w], rps[w " nginx+2"] / base[w], rps[w " nginx+4"] / base[w],
           rps[w " tls+4"] / base[w], rps[w " nginx+4"] / rps[w " nginx+1"] }' "$work/results"
