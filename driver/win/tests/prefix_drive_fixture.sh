#!/usr/bin/env bash
# A drive connected through BRIVANE.DRV is a drive of the Wine prefix: a native resident
# shell (bvshell, which knows the network's data folder) serves the workstation; one
# program connects F: to FS2/SYS:SHARED, a second Windows program (cmd) reads a file
# written on the server's volume through F:\, a third cancels and the drive is gone.
# Usage: prefix_drive_fixture.sh NATIVE_BIN_DIR WINE_RUN PROGRAM
set -euo pipefail
bin=$1 wine_run=$2 program=$3
: "${WINEPREFIX:=$(cd "$(dirname "$program")/.." && pwd)/wineprefix}"
export WINEPREFIX WINEDEBUG="${WINEDEBUG:--all}"
work=$(mktemp -d)
daemon= shell=
link="$WINEPREFIX/dosdevices/f:"
cleanup() {
  # The shell ends by itself once idle (and removes the drives it made).
  if [ -n "$shell" ]; then
    for _ in $(seq 300); do kill -0 "$shell" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$shell" 2>/dev/null; then
      echo "the resident shell did not end" >&2
      kill -TERM "$shell" 2>/dev/null || true
    fi
    wait "$shell" 2>/dev/null || true
  fi
  if [ -n "$daemon" ]; then kill -TERM "$daemon" 2>/dev/null || true; wait "$daemon" 2>/dev/null || true; fi
  # A drive of this test left behind (a failed run) goes too; any other stays.
  if [ -L "$link" ] && [[ "$(readlink "$link")" == "$work"/* ]]; then rm -f "$link"; fi
  rm -rf "$work"
}
trap cleanup EXIT
[ -d "$WINEPREFIX/dosdevices" ] || "$wine_run" cmd /c exit >/dev/null 2>&1 || true
if [ -e "$link" ] || [ -L "$link" ]; then echo "the prefix has an F: already" >&2; exit 1; fi

printf 'Wine-Secret\n' > "$work/pw"
"$bin/brivane" init "$work/net" --server FS1 --password-file "$work/pw" >/dev/null
"$bin/brivane" init "$work/net" --server FS2 --password-file "$work/pw" >/dev/null
mkdir -p "$work/net/FS2/volumes/SYS/SHARED"
printf 'written on the server\r\n' > "$work/net/FS2/volumes/SYS/SHARED/FILE.TXT"
"$bin/brivane" serve "$work/net" --listen 127.0.0.1:0 > "$work/serve.out" 2>&1 &
daemon=$!
for _ in $(seq 50); do grep -q '^listening on' "$work/serve.out" 2>/dev/null && break; sleep 0.1; done
port=$(sed -n 's/^listening on 127.0.0.1:\([0-9]*\)$/\1/p' "$work/serve.out")
[ -n "$port" ] || { echo "the daemon did not start: $(cat "$work/serve.out")" >&2; exit 1; }
winpath() { echo "Z:$1" | tr / '\\'; }

export BRIVANE_NET="tcp:127.0.0.1:$port" BRIVANE_SERVER=FS1 BRIVANE_SHELL="$work/ws" BRIVANE_SHELL_IDLE=15 \
  BRIVANE_WORKSTATION="$work/no-settings.ini" BRIVANE_WINDIR="$(winpath "$work/win")"
mkdir -p "$work/ws" "$work/win"
BRIVANE_NET_FOLDER="$work/net" "$bin/bvshell" "$work/ws" > "$work/shell.out" 2>&1 &
shell=$!
for _ in $(seq 100); do [ -f "$work/ws/SHELL.PORT" ] && break; sleep 0.1; done
[ -f "$work/ws/SHELL.PORT" ] || { echo "the shell did not start: $(cat "$work/shell.out")" >&2; exit 1; }

"$wine_run" "$program" attachonly FS2 SUPERVISOR Wine-Secret
"$wine_run" "$program" connect F: FS2/SYS:SHARED
[ -L "$link" ] || { echo "F: is not a drive of the prefix" >&2; exit 1; }
echo "ok   F: is a drive of the prefix: $(readlink "$link")"
out=$("$wine_run" cmd /c type 'F:\FILE.TXT' | tr -d '\r')
[ "$out" = "written on the server" ] || { printf 'cmd /c type F:\\FILE.TXT: %s\n' "$out" >&2; exit 1; }
echo "ok   a second program reads F:\\FILE.TXT"
"$wine_run" "$program" disconnect F:
if [ -e "$link" ] || [ -L "$link" ]; then echo "F: is still a drive of the prefix" >&2; exit 1; fi
echo "ok   cancelled: F: is gone"
