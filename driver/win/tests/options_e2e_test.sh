#!/usr/bin/env bash
# The driver's options dialogs as a person uses them, under Wine on an X server of its own
# (Xvfb), driven by real key and mouse events (xdotool) in the host program NETHOST.EXE,
# against a daemon whose server FS1 has print definitions written by `brivane forms`:
#  1. Options > Network options (WNETDEVICEMODE): the spin arrows of "Maximum jobs"
#     clicked move the field up and down; 75 typed and OK: Brivane.INI holds MaxJobs=75.
#     Opened again, changed and closed from the system menu: the question, No writes nothing.
#  2. Options > Printer options for LPT1 (IDD_FLAGS): the server's forms are listed,
#     LETTERHEAD picked and OK: the shell's capture flags of LPT1 carry its form number.
# With VELM_SHOT_DIR set, pictures of both dialogs go there.
# Usage: options_e2e_test.sh NATIVE_BIN_DIR WINDOWS_BIN_DIR
# Exits 77 (skipped) when the Windows programs, Wine, Xvfb or xdotool are missing.
set -euo pipefail
bin=$(cd "$1" && pwd)
winbin=$(cd "$2" && pwd)
# shellcheck source=scripts/lib/wine_test_env.sh
. "$(dirname "$0")/../../../scripts/lib/wine_test_env.sh"
wte_require "$winbin/NETHOST.EXE" wine Xvfb xdotool
wte_require "$winbin/WINTEXT.EXE"
wte_require "$winbin/driver_wine_test.exe"
wte_workdir /tmp/bvoptionsXXXXXX
export WINEPREFIX="$work/prefix" WINEDEBUG=-all
# The resident shell ends by itself once idle; wait for it before the folder goes.
wte_before_cleanup() {
  [ -n "$winpid" ] && kill "$winpid" 2>/dev/null
  winpid=''
  for _ in $(seq 300); do
    ls "$work"/ws/SHELL.PORT >/dev/null 2>&1 || return 0
    sleep 0.1
  done
}
fail() {
  echo "FAIL: $*" >&2
  [ -n "${VELM_SHOT_DIR:-}" ] && import -window root "$VELM_SHOT_DIR/failed.png" 2>/dev/null
  [ -n "${DISPLAY:-}" ] &&
    echo "windows: $(xdotool search --onlyvisible --name '.' getwindowname %@ 2>/dev/null | tr '\n' '|')" >&2
  exit 1
}
shot() {
  [ -n "${VELM_SHOT_DIR:-}" ] || return 0
  local geometry
  geometry=$(probe "$1" rect | awk '{print $3 "x" $4 "+" $1 "+" $2}')
  import -window root -crop "$geometry" "$VELM_SHOT_DIR/$2.png" 2>/dev/null || true
}
# The host's answer box for the command $1 (captioned "Network", as DEVICE2 is), closed.
answered() {
  waitfor "probe Network 65535 | grep -q '^$1 '" 100 || fail "no answer from $1: $(probe Network 65535)"
  probe Network 65535
  xdotool key --window "$(xdotool search --name '^Network$' | head -1)" Return
  waitfor "! xdotool search --name '^Network\$' >/dev/null" 50 || fail "the answer box of $1 stays"
}
# Options > Network options: DEVICE2, waited for with its version texts.
openNetworkOptions() {
  xdotool windowfocus --sync "$host" 2>/dev/null || true
  xdotool key --window "$host" alt+o
  sleep 0.3
  xdotool key n
  window Network > /dev/null
  waitfor "[ -n \"\$(probe Network 121)\" ]" 50 || fail "no DEVICE2"
}
probe() { wine "$winbin/WINTEXT.EXE" "$@" 2>/dev/null | tr -d '\r'; }
# The window captioned $1, waited for and given the keyboard: its id.
window() { wte_window "$1"; }
# A click at the upper (up) or lower (down) half of the control $3 of window $1.
clickSpin() {
  local l t w h
  read -r l t w h <<< "$(probe "$1" "rect:$2")"
  [ -n "$h" ] && [ "$h" -gt 0 ] || fail "no spin control $2 in '$1'"
  if [ "$3" = up ]; then y=$((t + h / 4)); else y=$((t + 3 * h / 4)); fi
  xdotool mousemove "$((l + w / 2))" "$y" click 1
  sleep 0.3
}

wte_network 'Options-7' "$work/net" --queue LASER
for form in 'PLAIN 0' 'LETTERHEAD 4' 'CHEQUES 9'; do
  # shellcheck disable=SC2086  # name and number
  "$bin/brivane" forms "$work/net" add $form
done
[ "$("$bin/brivane" forms "$work/net" list | tr '\t\n' ' |')" = '0 PLAIN|4 LETTERHEAD|9 CHEQUES|' ] ||
  fail "brivane forms: $("$bin/brivane" forms "$work/net" list)"
wte_serve "$work/net" || fail "no daemon"
wte_xvfb || fail "no X server"
wte_prefix
mkdir -p "$work/win"
export BRIVANE_NET="tcp:127.0.0.1:$port" BRIVANE_SERVER=FS1 BRIVANE_MODE=enhanced \
  BRIVANE_SHELL="$work/ws" BRIVANE_SHELL_IDLE=5 BRIVANE_WORKSTATION="$work/no-settings.ini" \
  BRIVANE_WINDIR="$(winpath "$work/win")"
# The workstation logs in (the form file is read with the user's rights).
wine "$winbin/driver_wine_test.exe" attachonly FS1 SUPERVISOR Options-7 > "$work/attach.out" 2>&1 ||
  fail "login: $(cat "$work/attach.out")"

wine "$winbin/NETHOST.EXE" > "$work/host.out" 2>&1 &
winpid=$!
host=$(window 'Network Host')

echo "== Network options"
openNetworkOptions
[ "$(probe Network 128 123 122)" = $'50\n30\n3500' ] || fail "DEVICE2's numbers: $(probe Network 128 123 122)"
probe Network 121 | grep -qx 'Version 2.02' || fail "driver version: $(probe Network 121)"
probe Network 133 | grep -qx 'Ostrel Brivane OS Version 3.11a' || fail "server version: $(probe Network 133)"
shot Network device2
clickSpin Network 134 up
[ "$(probe Network 128)" = 51 ] || fail "the upper arrow: $(probe Network 128)"
clickSpin Network 134 up
clickSpin Network 134 down
[ "$(probe Network 128)" = 51 ] || fail "up, up, down: $(probe Network 128)"
echo "ok   the spin arrows move Maximum jobs"
# The release of the arrow selected the field's text: typing replaces it.
xdotool type --delay 50 75
sleep 0.3
[ "$(probe Network 128)" = 75 ] || fail "typed 75: $(probe Network 128)"
xdotool key Return
waitfor "grep -q '^MaxJobs=75' '$work/win/Brivane.INI' 2>/dev/null" 100 ||
  fail "Brivane.INI: $(cat "$work/win/Brivane.INI" 2>&1)"
echo "ok   Brivane.INI holds MaxJobs=75"
answered WNETDEVICEMODE

# Closed from the system menu after a change: the question, No, nothing written.
openNetworkOptions
[ "$(probe Network 128)" = 75 ] || fail "DEVICE2 shows the saved MaxJobs: $(probe Network 128)"
xdotool key alt+u
xdotool type --delay 50 9
sleep 0.3
xdotool key alt+F4
window BRIVANE > /dev/null
probe BRIVANE 65535 | grep -qx 'Save changes from network dialog?' || fail "the question: $(probe BRIVANE 65535)"
xdotool key n
answered WNETDEVICEMODE
grep -q '^UpdateSeconds=30' "$work/win/Brivane.INI" || fail "No saved nothing: $(cat "$work/win/Brivane.INI")"
echo "ok   closed from the system menu: the question, No keeps the file"
sleep 0.5

echo "== Printer options for LPT1"
xdotool windowfocus --sync "$host" 2>/dev/null || true
xdotool key --window "$host" alt+o
sleep 0.3
xdotool key p
window 'Printer Options for LPT1:' > /dev/null
[ "$(probe 'Printer Options for LPT1:' items:233 | tr '\n' '|')" = 'PLAIN|LETTERHEAD|CHEQUES|' ] ||
  fail "the form list: $(probe 'Printer Options for LPT1:' items:233)"
shot 'Printer Options for LPT1:' idd_flags
xdotool key alt+r
sleep 0.2
xdotool key Down
sleep 0.3
xdotool key Return
waitfor "! xdotool search --name '^Printer Options for LPT1:\$' >/dev/null" 100 || fail "IDD_FLAGS stays open"
answered FLAGS
out=$(wine "$winbin/NETHOST.EXE" call CAPTUREFLAGS 1 2>/dev/null | tr -d '\r')
case "$out" in
  "CAPTUREFLAGS 0 "*" form=4 "*) echo "ok   LPT1's capture flags carry LETTERHEAD's number: $out" ;;
  *) fail "capture flags: $out" ;;
esac
