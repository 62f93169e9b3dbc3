#!/usr/bin/env bash
# The File Manager's drive connection dialog (MAP) and its browse dialog (BROWCON) driven
# by real key events (xdotool) under Wine, on an X server of the test's own, against a
# daemon and a native resident shell (as prefix_drive_fixture.sh):
#  1. NETHOST's "Map drives": G: chosen by its letter; Browse lists FS2/SYS:, its
#     directories, DATA entered with Space and SUB chosen; Enter gives the path to MAP;
#     Permanent ticked, Map, Close gives 0. G: is a drive of the prefix that a second
#     program (cmd) reads through, and WIN.INI holds a value beginning with "[".
#  2. G: cancelled, WNETRESTORECONNECTION takes that value back: G: is there again.
#  3. Map Delete of G: asks its question and removes the drive; Close gives 0.
#  4. Set Root rewrites a typed path at the caret; MAP closed without a change gives 12.
# With VELM_SHOT_DIR set, pictures of both dialogs go there.
# Usage: map_dialog_fixture.sh NATIVE_BIN_DIR WINE_RUN PROGRAM
set -euo pipefail
bin=$1 wine_run=$2 program=$3
winbin=$(cd "$(dirname "$program")" && pwd)
nethost=$winbin/NETHOST.EXE wintext=$winbin/WINTEXT.EXE
: "${WINEPREFIX:=$(cd "$winbin/.." && pwd)/wineprefix}"
export WINEPREFIX WINEDEBUG="${WINEDEBUG:--all}"
# shellcheck source=scripts/lib/wine_test_env.sh
. "$(dirname "$0")/../../../scripts/lib/wine_test_env.sh"
wte_require "$nethost" Xvfb xdotool
wte_require "$wintext"
wte_workdir
link="$WINEPREFIX/dosdevices/g:"
wte_before_cleanup() {
  if [ -n "$winpid" ]; then kill "$winpid" 2>/dev/null || true; winpid=''; fi
  wte_end_shell
  if [ -L "$link" ] && [[ "$(readlink "$link")" == "$work"/* ]]; then rm -f "$link"; fi
}
shot() { [ -n "${VELM_SHOT_DIR:-}" ] && import -window root "$VELM_SHOT_DIR/$1.png" 2>/dev/null || true; }
fail() {
  echo "FAIL: $*" >&2
  shot map-failed
  echo "windows: $(xdotool search --onlyvisible --name '.' getwindowname %@ 2>/dev/null | tr '\n' '|')" >&2
  exit 1
}
[ -d "$WINEPREFIX/dosdevices" ] || "$wine_run" cmd /c exit >/dev/null 2>&1 || true
if [ -e "$link" ] || [ -L "$link" ]; then echo "the prefix has a G: already" >&2; exit 1; fi

wte_xvfb || fail "no X server"
wte_network 'Wine-Secret' "$work/net"
"$bin/brivane" init "$work/net" --server FS2 --password-file "$work/pw" >/dev/null
mkdir -p "$work/net/FS2/volumes/SYS/DATA/SUB"
printf 'read through G:\r\n' > "$work/net/FS2/volumes/SYS/DATA/SUB/FILE.TXT"
wte_serve "$work/net"
export BRIVANE_NET="tcp:127.0.0.1:$port" BRIVANE_SERVER=FS1 BRIVANE_SHELL="$work/ws" BRIVANE_SHELL_IDLE=15 \
  BRIVANE_WORKSTATION="$work/no-settings.ini" BRIVANE_WINDIR="$(winpath "$work/win")"
mkdir -p "$work/win"
wte_shell "$work/ws" "$work/net" || fail "no resident shell"

run() { timeout 60 "$wine_run" "$@"; }
run "$program" attachonly FS2 SUPERVISOR Wine-Secret

probe() { "$wine_run" "$wintext" "$@" 2>/dev/null | tr -d '\r'; }
# The window captioned $1, waited for and given the keyboard.
window() {
  local w
  waitfor "xdotool search --name '^$1\$' >/dev/null" 300 || fail "no window '$1'"
  w=$(xdotool search --name "^$1\$" | head -1)
  xdotool windowfocus --sync "$w" 2>/dev/null || true
  sleep 0.5
  echo "$w"
}
key() { xdotool key --delay 80 "$@"; sleep 0.3; }
# The position of the line $2 in list box $3 of the window captioned $1 (0 = first).
line_of() { probe "$1" "items:$3" | grep -nx "$2" | head -1 | cut -d: -f1 | awk '{print $1 - 1}'; }
# Selects line $2 of list box $3 (focused) with Home and Down.
choose() {
  local n
  waitfor "[ -n \"\$(line_of '$1' '$2' $3)\" ]" 100 || fail "no '$2' in list $3: $(probe "$1" "items:$3" | tr '\n' '|')"
  n=$(line_of "$1" "$2" "$3")
  key Home
  for _ in $(seq "$n"); do key Down; done
}
map_caption='Network - Drive Connections'
browse_caption='Network - Browse Connections'
# NETHOST's "Map drives" opened, its answer going to $work/$1.out.
openMap() {
  "$wine_run" "$nethost" call MAPDRIVES > "$work/$1.out" 2>&1 &
  winpid=$!
  window "$map_caption" >/dev/null
}
# MAP closed and NETHOST's answer in $work/$1.out WNETCONNECTIONDIALOG $2 (after $3).
mapClosed() {
  waitfor "! kill -0 $winpid 2>/dev/null" 100 || fail "MAP did not close"
  wait "$winpid" || true
  winpid=''
  [ "$(tr -d '\r' < "$work/$1.out")" = "WNETCONNECTIONDIALOG $2" ] || fail "$3: $(cat "$work/$1.out")"
}

echo "== Map drives: G: to a directory chosen in Browse, permanent"
openMap map1
key g
key alt+b
window "$browse_caption" >/dev/null
key alt+s
choose "$browse_caption" 'FS2/SYS:' 116
waitfor "[ \"\$(probe '$browse_caption' 101)\" = 'FS2/SYS:' ]" 50 || fail "the path field: $(probe "$browse_caption" 101)"
key alt+r
choose "$browse_caption" 'DATA' 115
[ "$(probe "$browse_caption" 101)" = 'FS2/SYS:DATA' ] || fail "the path field: $(probe "$browse_caption" 101)"
shot browcon
key space
waitfor "[ \"\$(probe '$browse_caption' items:115 | tr '\n' '|')\" = '[..]|SUB|' ]" 50 ||
  fail "DATA entered: $(probe "$browse_caption" items:115 | tr '\n' '|')"
key Down
[ "$(probe "$browse_caption" 101)" = 'FS2/SYS:DATA/SUB' ] || fail "the path field: $(probe "$browse_caption" 101)"
key Return
waitfor "! xdotool search --name '^$browse_caption\$' >/dev/null" 50 || fail "BROWCON stayed open"
window "$map_caption" >/dev/null
[ "$(probe "$map_caption" 207)" = '[FS2/SYS:DATA/SUB]' ] || fail "MAP's path field: $(probe "$map_caption" 207)"
echo "ok   Browse gave [FS2/SYS:DATA/SUB]"
key alt+n
key alt+m
waitfor "[ -L '$link' ]" 100 || fail "G: is not a drive of the prefix"
shot map
key alt+c
mapClosed map1 0 'after a Map'
echo "ok   closed after a change: 0"
out=$(run cmd /c type 'G:\FILE.TXT' | tr -d '\r')
[ "$out" = 'read through G:' ] || fail "cmd /c type G:\\FILE.TXT: $out"
echo "ok   a second program reads G:\\FILE.TXT"
value=$(sed -n 's/^G:=//p' "$work/win/WIN.INI" | tr -d '\r')
[ "${value:0:1}" = '[' ] || fail "WIN.INI [Network] G: = '$value'"
echo "ok   WIN.INI: G:=$value"

echo "== the permanent value restored"
run "$program" disconnect G:
[ ! -L "$link" ] || fail "G: stayed"
printf 'RESTORE\nCONNECTION G:\n' > "$work/restore.txt"
out=$(run "$nethost" script "$(winpath "$work/restore.txt")" 2>&1 | tr -d '\r')
[ "$out" = $'WNETRESTORECONNECTION 0\nWNETGETCONNECTION 0 FS2/SYS:' ] || fail "restore: $out"
out=$(run cmd /c type 'G:\DATA\SUB\FILE.TXT' | tr -d '\r')
[ "$out" = 'read through G:' ] || fail "after the restore, G:\\DATA\\SUB\\FILE.TXT: $out"
echo "ok   restored: G: leads to FS2/SYS: again"

echo "== Map Delete"
openMap map3
key g
[ "$(probe "$map_caption" 207)" = '[FS2/SYS:]  ' ] || fail "G: chosen, the path field: '$(probe "$map_caption" 207)'"
key alt+d
window 'Brivane Warning' >/dev/null
question=$(probe 'Brivane Warning' 65535)
[ "$question" = 'Delete Network Device Mapping?' ] || fail "the question: $question"
key Return
waitfor "[ ! -L '$link' ]" 100 || fail "G: stayed a drive of the prefix"
key alt+c
mapClosed map3 0 'after Map Delete'
echo "ok   Map Delete asked, G: is gone, 0"

echo "== closed without a change"
openMap map2
# Set Root (on once a drive is chosen) with the caret inside DATA: the root ends before SUB.
key g
key alt+p
xdotool type --delay 60 'FS2/SYS:DATA/SUB'
key Home
for _ in $(seq 9); do key Right; done
key alt+r
[ "$(probe "$map_caption" 207)" = '[FS2\SYS:DATA]   SUB' ] || fail "Set Root: '$(probe "$map_caption" 207)'"
echo "ok   Set Root at the caret: [FS2\SYS:DATA]   SUB"
key Escape
mapClosed map2 12 'without a change'
echo "ok   closed without a change: 12"
