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
# shellcheck source=scripts/lib/wine_test_env.sh
. "$(dirname "$0")/../../../scripts/lib/wine_test_env.sh"
wte_workdir
link="$WINEPREFIX/dosdevices/f:"
wte_before_cleanup() {
  wte_end_shell
  # A drive of this test left behind (a failed run) goes too; any other stays.
  if [ -L "$link" ] && [[ "$(readlink "$link")" == "$work"/* ]]; then rm -f "$link"; fi
}
[ -d "$WINEPREFIX/dosdevices" ] || "$wine_run" cmd /c exit >/dev/null 2>&1 || true
if [ -e "$link" ] || [ -L "$link" ]; then echo "the prefix has an F: already" >&2; exit 1; fi

wte_network 'Wine-Secret' "$work/net"
"$bin/brivane" init "$work/net" --server FS2 --password-file "$work/pw" >/dev/null
mkdir -p "$work/net/FS2/volumes/SYS/SHARED"
printf 'written on the server\r\n' > "$work/net/FS2/volumes/SYS/SHARED/FILE.TXT"
wte_serve "$work/net"

export BRIVANE_NET="tcp:127.0.0.1:$port" BRIVANE_SERVER=FS1 BRIVANE_SHELL="$work/ws" BRIVANE_SHELL_IDLE=15 \
  BRIVANE_WORKSTATION="$work/no-settings.ini" BRIVANE_WINDIR="$(winpath "$work/win")"
mkdir -p "$work/win"
wte_shell "$work/ws" "$work/net"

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
