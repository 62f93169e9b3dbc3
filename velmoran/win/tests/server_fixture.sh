#!/usr/bin/env bash
# Runs a Windows test program of the management program against a real daemon: a fresh
# network folder, `brivane serve` on a free loopback port, a kept login for SUPERVISOR,
# then the program under Wine with BRIVANE_NET naming the daemon.
# Usage: server_fixture.sh NATIVE_BIN_DIR WINE_RUN PROGRAM [ARGUMENTS...]
set -euo pipefail
bin=$1 wine_run=$2
shift 2
work=$(mktemp -d)
daemon=
cleanup() {
  if [ -n "$daemon" ]; then kill -TERM "$daemon" 2>/dev/null || true; wait "$daemon" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
printf 'Dialog-Secret\n' > "$work/pw"
"$bin/brivane" init "$work/net" --server FS1 --password-file "$work/pw" >/dev/null
"$bin/brivane" serve "$work/net" --listen 127.0.0.1:0 > "$work/serve.out" 2>&1 &
daemon=$!
for _ in $(seq 50); do grep -q '^listening on' "$work/serve.out" 2>/dev/null && break; sleep 0.1; done
port=$(sed -n 's/^listening on 127.0.0.1:\([0-9]*\)$/\1/p' "$work/serve.out")
[ -n "$port" ] || { echo "the daemon did not start: $(cat "$work/serve.out")" >&2; exit 1; }
export BRIVANE_NET="tcp:127.0.0.1:$port" BRIVANE_WORKSTATION="$work/workstation.ini"
"$bin/brivane" login FS1 SUPERVISOR --password-file "$work/pw" >/dev/null
"$wine_run" "$@"
