#!/usr/bin/env bash
# The hot key as a user meets it: NETHOST.EXE under Wine on an X server of its own with
# BRIVANE.DRV loaded (BrivaneHotKey=117, F6), driven by real key events (xdotool):
#  1. F6 in the host's window opens the QUICK menu; F6 again while it is open opens no
#     second one.
#  2. Change HotKey to F7: Brivane.INI holds 118 and F7 opens the menu.
#  3. Disable HotKey: F7 is ignored, Brivane.INI unchanged.
# On the way F1 in QUICK and in HOTKEY opens each one's help topic, and QUICK's Map Drives
# and Map Printers open their dialogs.
# With SHOTS=DIR the QUICK and HOTKEY dialogs are saved there as PNG pictures.
# Usage: hotkey_e2e_test.sh NATIVE_BIN_DIR WINDOWS_BIN_DIR WINE_PREFIX
# Exits 77 (skipped) when the Windows program, Wine, Xvfb or xdotool is missing.
set -euo pipefail
bin=$(cd "$1" && pwd)
winbin=$2
export WINEPREFIX=$3 WINEDEBUG=-all
# shellcheck source=scripts/lib/wine_test_env.sh
. "$(dirname "$0")/../../../scripts/lib/wine_test_env.sh"
wte_require "$winbin/NETHOST.EXE" wine Xvfb xdotool
wte_workdir /tmp/hotkeyXXXXXX
shot() { [ -n "${SHOTS:-}" ] && import -window root "$SHOTS/$1.png" 2>/dev/null || true; }
fail() { echo "FAIL: $*" >&2; shot failed; exit 1; }

wte_network 'Hot-Key-1' "$work/net"
wte_serve "$work/net" || fail "no daemon"
export BRIVANE_NET="tcp:127.0.0.1:$port" BRIVANE_SERVER=FS1
mkdir -p "$work/windows"
printf '[386Enh]\r\nFileSysChange=off\r\n' > "$work/windows/SYSTEM.INI"
printf '[Options]\r\nBrivaneHotKey=117\r\n' > "$work/windows/Brivane.INI"
BRIVANE_WINDIR="Z:$(echo "$work/windows" | tr / '\\')"
export BRIVANE_WINDIR
hotkey() { tr -d '\r' < "$work/windows/Brivane.INI" | sed -n 's/^BrivaneHotKey=//p'; }

wte_xvfb || fail "no X server"
wte_prefix

wine "$winbin/NETHOST.EXE" > "$work/host.out" 2>&1 &
winpid=$!
waitfor "xdotool search --name '^Network Host$' >/dev/null" 300 || fail "no host window: $(cat "$work/host.out")"
host=$(xdotool search --name '^Network Host$' | head -1)

keys() { xdotool key --delay 120 "$@"; }
count() { xdotool search --name "^$1\$" 2>/dev/null | wc -l; }
window() { wte_window "$1" >/dev/null; }
# The help window keeps the keyboard: a click on an empty corner of the dialog $1 gives
# it back.
backTo() {
  local w x y X Y WIDTH HEIGHT
  w=$(xdotool search --name "^$1\$" | head -1)
  eval "$(xdotool getwindowgeometry --shell "$w" | sed -n 's/^\(X\|Y\|WIDTH\|HEIGHT\)=/\1=/p')"
  x=$((X + WIDTH - 4)) y=$((Y + HEIGHT - 4))
  xdotool mousemove "$x" "$y" click 1
  sleep 0.3
}
gone() { waitfor "! xdotool search --name '^$1\$' >/dev/null 2>&1" 150 || fail "'$1' stayed open"; }
atHost() {
  xdotool windowactivate --sync "$host" 2>/dev/null || xdotool windowfocus --sync "$host"
  sleep 0.3
  keys "$@"
}
# The host's "Who am I" answer box: once it is up, every key sent before it was handled.
settled() {
  atHost alt+n w
  window 'Network'
  keys Return
  gone 'Network'
}

# ---- 1. F6 opens the QUICK menu, once.
atHost F6
window 'Ostrel Brivane'
shot quick
keys F6
# Once HOTKEY is up, the F6 before it was handled by the menu.
keys alt+h
window 'Brivane HotKey'
[ "$(count 'Ostrel Brivane')" = 1 ] || fail "F6 in the open menu opened another"
keys F1
window 'Brivane Help - Changing the hot key'
backTo 'Brivane HotKey'

# ---- 2. Change HotKey to F7.
shot hotkey
keys alt+7 Return
gone 'Brivane HotKey'
[ "$(hotkey)" = 118 ] || fail "Brivane.INI holds '$(hotkey)', not 118"
backTo 'Ostrel Brivane'
keys Escape
gone 'Ostrel Brivane'
atHost F7
window 'Ostrel Brivane'
echo "ok   F7 opens the menu after the change"
keys F1
window 'Brivane Help - Quick menu'
backTo 'Ostrel Brivane'
echo "ok   F1 opens the help of QUICK and of HOTKEY"

# The menu opens again where it was moved to (within the frame's few pixels).
place() { xdotool getwindowgeometry --shell "$(xdotool search --name '^Ostrel Brivane$' | head -1)" |
          sed -n 's/^[XY]=//p' | paste -sd' '; }
xdotool windowmove --sync "$(xdotool search --name '^Ostrel Brivane$' | head -1)" 40 60 2>/dev/null ||
  xdotool windowmove "$(xdotool search --name '^Ostrel Brivane$' | head -1)" 40 60
sleep 0.5
moved=$(place)
keys Escape
gone 'Ostrel Brivane'
atHost F7
window 'Ostrel Brivane'
read -r mx my <<< "$moved"
read -r ax ay <<< "$(place)"
[ $((ax - mx)) -le 8 ] && [ $((mx - ax)) -le 8 ] && [ $((ay - my)) -le 8 ] && [ $((my - ay)) -le 8 ] ||
  fail "moved to $moved, opened again at $ax $ay"
echo "ok   the menu opens where it was moved to"

# Its buttons open the driver's dialogs over it: Map Drives and Map Printers.
for dialog in 'd:Network - Drive Connections' 'p:Network - Printer Connections'; do
  keys "alt+${dialog%%:*}"
  window "${dialog#*:}"
  keys Escape
  gone "${dialog#*:}"
  backTo 'Ostrel Brivane'
done
echo "ok   Map Drives and Map Printers open from the menu"

# ---- 3. Disable HotKey: the key is ignored, the file unchanged.
keys alt+h
window 'Brivane HotKey'
keys alt+d Return
gone 'Brivane HotKey'
backTo 'Ostrel Brivane'
keys Escape
gone 'Ostrel Brivane'
atHost F7
settled
[ "$(count 'Ostrel Brivane')" = 0 ] || fail "F7 opened the menu after Disable HotKey"
[ "$(hotkey)" = 118 ] || fail "Disable HotKey changed Brivane.INI: '$(hotkey)'"
echo "ok   the disabled hot key is ignored and Brivane.INI is unchanged"

atHost alt+n x
waitfor "! kill -0 $winpid 2>/dev/null" 100 || fail "the host did not end"
winpid=''
