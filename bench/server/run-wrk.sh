#!/bin/sh
# Throughput of the reference server on loopback, measured with wrk: the card list, page 1 of the
# market (with listings in it) and one card picture. Starts its own server on a temporary data
# directory and a free port, and stops it again.
#
#   bench/server/run-wrk.sh [path/to/corvel-server] [seconds] [connections]
#
# Build the release preset first (scripts/build release), or name another server binary.
set -eu

here=$(cd "$(dirname "$0")/../.." && pwd)
server=${1:-$here/build/release/server/corvel-server}
seconds=${2:-5}
connections=${3:-32}
threads=4

if ! command -v wrk >/dev/null 2>&1; then
  echo "wrk is not installed; installing it with apt-get" >&2
  apt-get install -y wrk >&2
fi
if [ ! -x "$server" ]; then
  echo "no server at $server: build corvel-server first (see the top of this script)" >&2
  exit 1
fi

data=$(mktemp -d)
out="$data/stdout"
"$server" --data "$data/server" --port 0 >"$out" 2>"$data/stderr" &
pid=$!
cleanup() {
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  rm -rf "$data"
}
trap cleanup EXIT INT TERM

tries=0
while [ "$(grep -c -- '--ca-file' "$out" 2>/dev/null || true)" -eq 0 ]; do
  tries=$((tries + 1))
  if [ $tries -gt 300 ] || ! kill -0 "$pid" 2>/dev/null; then
    echo "the server did not start:" >&2
    cat "$data/stderr" >&2
    exit 1
  fi
  sleep 0.1
done
api=$(sed -n 's/^--api-base //p' "$out")
web=$(sed -n 's/^--web-host //p' "$out")
ca=$(sed -n 's/^--ca-file //p' "$out")

# Fill the market: one guest lists ten cards.
token=0123456789abcdef0123456789abcdef
# The guest page is a form with a CSRF token and a session cookie; press its button.
jar="$data/cookies"
csrf=$(curl -s --cacert "$ca" -c "$jar" "${web}auth/guest?access_token=$token" |
  sed -n 's/.*name="csrf" value="\([^"]*\)".*/\1/p')
curl -s --cacert "$ca" -b "$jar" --data "access_token=$token&csrf=$csrf" "${web}auth/guest" >/dev/null
ids=$(curl -s --cacert "$ca" "${api}gacha?access_token=$token&series_id=coin&count=10" |
  grep -o '"id":"[0-9]*","receipt_id"' | sed 's/"id":"\([0-9]*\)".*/\1/')
for id in $ids; do
  curl -s --cacert "$ca" "${api}user/create/market?access_token=$token&holding_card_id=$id&price=10" >/dev/null
done
picture=$(curl -s --cacert "$ca" "${api}cards" | grep -o '"asset_bundle_path":"[^"]*"' | head -n 1 |
  sed 's/.*:"\(.*\)"/\1/')

echo "server: $server"
echo "wrk: $threads threads, $connections connections, ${seconds}s per address, keep-alive, TLS"
for url in "${api}cards" "${api}markets?page=1" "${web}${picture}"; do
  echo
  echo "== $url"
  wrk -t"$threads" -c"$connections" -d"${seconds}s" --latency "$url" |
    grep -E '^Requests/sec|^Transfer/sec|^ +Latency|^ +50%|^ +99%|Non-2xx|Socket errors'
done
