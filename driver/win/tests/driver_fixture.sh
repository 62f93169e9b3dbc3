#!/usr/bin/env bash
# BRIVANE.DRV under Wine against a real daemon with two servers: refused without a shell,
# then loaded, attached, logged in and detached in each processor mode.
# Usage: driver_fixture.sh NATIVE_BIN_DIR WINE_RUN PROGRAM
set -euo pipefail
bin=$1 wine_run=$2 program=$3
work=$(mktemp -d)
daemon=
cleanup() {
  if [ -n "$daemon" ]; then kill -TERM "$daemon" 2>/dev/null || true; wait "$daemon" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
printf 'Wine-Secret\n' > "$work/pw"
"$bin/brivane" init "$work/net" --server FS1 --password-file "$work/pw" >/dev/null
"$bin/brivane" init "$work/net" --server FS2 --password-file "$work/pw" >/dev/null
"$bin/brivane" serve "$work/net" --listen 127.0.0.1:0 > "$work/serve.out" 2>&1 &
daemon=$!
for _ in $(seq 50); do grep -q '^listening on' "$work/serve.out" 2>/dev/null && break; sleep 0.1; done
port=$(sed -n 's/^listening on 127.0.0.1:\([0-9]*\)$/\1/p' "$work/serve.out")
[ -n "$port" ] || { echo "the daemon did not start: $(cat "$work/serve.out")" >&2; exit 1; }
winpath() { echo "Z:$1" | tr / '\\'; }

echo "== no shell"
mkdir -p "$work/win-none"
env -u BRIVANE_NET BRIVANE_WINDIR="$(winpath "$work/win-none")" "$wine_run" "$program" noshell

for mode in real standard enhanced; do
  echo "== $mode mode"
  mkdir -p "$work/win-$mode"
  BRIVANE_NET="tcp:127.0.0.1:$port" BRIVANE_SERVER=FS1 BRIVANE_MODE=$mode \
    BRIVANE_WINDIR="$(winpath "$work/win-$mode")" \
    "$wine_run" "$program" attach FS2 SUPERVISOR Wine-Secret
done
