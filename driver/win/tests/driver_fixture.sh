#!/usr/bin/env bash
# BRIVANE.DRV under Wine against a real daemon with two servers: refused without a shell,
# then loaded, attached, logged in and detached in each processor mode.
# The host program NETHOST.EXE (beside PROGRAM) answers scripted calls in each mode.
# Usage: driver_fixture.sh NATIVE_BIN_DIR WINE_RUN PROGRAM
set -euo pipefail
bin=$1 wine_run=$2 program=$3
nethost=$(dirname "$program")/NETHOST.EXE
work=$(mktemp -d)
daemon=
cleanup() {
  if [ -n "$daemon" ]; then kill -TERM "$daemon" 2>/dev/null || true; wait "$daemon" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
printf 'Wine-Secret\n' > "$work/pw"
"$bin/brivane" init "$work/net" --server FS1 --password-file "$work/pw" >/dev/null
"$bin/brivane" init "$work/net" --server FS2 --queue LASER --password-file "$work/pw" >/dev/null
"$bin/brivane" serve "$work/net" --listen 127.0.0.1:0 > "$work/serve.out" 2>&1 &
daemon=$!
for _ in $(seq 50); do grep -q '^listening on' "$work/serve.out" 2>/dev/null && break; sleep 0.1; done
port=$(sed -n 's/^listening on 127.0.0.1:\([0-9]*\)$/\1/p' "$work/serve.out")
[ -n "$port" ] || { echo "the daemon did not start: $(cat "$work/serve.out")" >&2; exit 1; }
winpath() { echo "Z:$1" | tr / '\\'; }

echo "== no shell"
mkdir -p "$work/win-none"
env -u BRIVANE_NET BRIVANE_WINDIR="$(winpath "$work/win-none")" "$wine_run" "$program" noshell
# The warning is off now: the host program is refused without a dialog.
out=$(env -u BRIVANE_NET BRIVANE_WINDIR="$(winpath "$work/win-none")" "$wine_run" "$nethost" call WNETGETCAPS 1 | tr -d '\r' || true)
[ "$out" = "LOAD refused" ] || { echo "NETHOST without a shell: $out" >&2; exit 1; }

printf 'call WNETGETCAPS 1\nWNETGETCAPS 7\nWNETGETUSER\nWNETGETERRORTEXT 220\nWNETGETDIRECTORYTYPE C:\\\n' > "$work/script"

for mode in real standard enhanced; do
  echo "== $mode mode"
  mkdir -p "$work/win-$mode"
  BRIVANE_NET="tcp:127.0.0.1:$port" BRIVANE_SERVER=FS1 BRIVANE_MODE=$mode \
    BRIVANE_WINDIR="$(winpath "$work/win-$mode")" \
    "$wine_run" "$program" attach FS2 SUPERVISOR Wine-Secret
  out=$(BRIVANE_NET="tcp:127.0.0.1:$port" BRIVANE_SERVER=FS1 BRIVANE_MODE=$mode \
        BRIVANE_WINDIR="$(winpath "$work/win-$mode")" \
        "$wine_run" "$nethost" script "$(winpath "$work/script")" | tr -d '\r')
  want=$'WNETGETCAPS 0310\nWNETGETCAPS 3FF6\nWNETGETUSER 0 \nWNETGETERRORTEXT 0 Your account is disabled;\\nAsk your network supervisor to enable it.\nWNETGETDIRECTORYTYPE 0 0'
  [ "$out" = "$want" ] || { printf 'NETHOST script in %s mode:\n%s\n' "$mode" "$out" >&2; exit 1; }
  echo "ok   NETHOST script"
done
