#!/usr/bin/env bash
# README's main-job command, as a newcomer runs it: tools/serve with each
# server it offers, on a free port of 127.0.0.1. Each must come up, serve
# the usage page, encode the sample file and write the sample mail's
# attachments, and stop again when it is told to.
#   serve_test.sh SOURCE_DIR
set -uo pipefail
cd "$1"

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

serve_pid=
out=$(mktemp)
stop_serve() {
  if [ -n "$serve_pid" ] && kill -0 "$serve_pid" 2>/dev/null; then
    kill -TERM "$serve_pid"
    wait "$serve_pid" 2>/dev/null
  fi
  serve_pid=
}
trap 'stop_serve; rm -f "$out"' EXIT

status=0
fail() { echo "$label: $*"; status=1; }

for setting in "" "MPM=prefork" "SERVER=nginx" "SERVER=lighttpd"; do
  label=${setting:-default}
  port=$(free_port)
  # shellcheck disable=SC2086  # the setting is one NAME=VALUE or nothing
  env $setting PORT="$port" tools/serve >"$out" 2>&1 &
  serve_pid=$!
  for _ in $(seq 600); do
    grep -q '^partcodec is served' "$out" && break
    kill -0 "$serve_pid" 2>/dev/null || break
    sleep 0.5
  done
  if ! grep -q '^partcodec is served' "$out"; then
    fail "did not come up:"; cat "$out"
    stop_serve
    continue
  fi
  base=http://127.0.0.1:$port/cgi-bin/partcodec
  work=$(sed -n 's/^The working directory is \(.*\) (the attachments land there);$/\1/p' "$out")
  get() { curl -s --noproxy '*' "$base$1"; }
  get "" | grep -qi '<html' || fail "no usage page"
  # The server takes the program's header line for its own answer's.
  wanted=$(base64 -w 76 < "$work/order.dbf")
  [ "$(get '?e+order.dbf')" = "$wanted" ] || fail "?e+order.dbf: $(get '?e+order.dbf' | head -c 300)"
  listed=$(get '?d+subdir/VORN_POP0000000A')
  [ -n "$listed" ] || fail "?d+ listed no attachment"
  while IFS= read -r name; do
    [ -f "$work/$name" ] || fail "?d+ listed [$name] but wrote no such file"
  done <<< "$listed"
  stop_serve
  grep -q '^serve: stopped' "$out" || fail "did not say it stopped: $(tail -n 3 "$out")"
  ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || fail "port $port still open after the stop"
done
exit $status
