#!/usr/bin/env bash
# The printer connection dialog CAPTURE and the queue browser BROWQUE of BRIVANE.DRV as a
# user works them: NETHOST.EXE under Wine on an X server of its own (Xvfb), driven by real
# key events (xdotool), against the daemon of a network with the queues LASER and PLOTTER,
# on one workstation (a resident shell shared by the programs).
#  1. Printers > Browse queues: FS1, then LASER: the host gets "FS1/LASER".
#  2. Printers > Map printers: Permanent refused before a port is chosen; then LPT2, the
#     first queue of the list, Permanent, Connect:
#     WIN.INI [Network] holds LPT2: and LPT2-OPTIONS; then Options...: the form LETTERHEAD
#     of the server's print definitions, with the banner: LPT2-OPTIONS follows.
#  3. A job printed by another program to LPT2 waits in LASER with the form and the banner
#     chosen, and the print server prints it.
#  4. Map printers again: LPT2, Disconnect, OK: both keys are gone, LPT2 is free.
# With VELM_SHOT_DIR set, pictures of the dialogs go there.
# Usage: capture_e2e_test.sh NATIVE_BIN_DIR WINDOWS_BIN_DIR WINE_PREFIX
# Exits 77 (skipped) when the Windows programs, Wine, Xvfb or xdotool is missing.
set -euo pipefail
bin=$(cd "$1" && pwd)
winbin=$2
export WINEPREFIX=$3 WINEDEBUG=-all
# shellcheck source=scripts/lib/wine_test_env.sh
. "$(dirname "$0")/../../../scripts/lib/wine_test_env.sh"
wte_require "$winbin/NETHOST.EXE" wine Xvfb xdotool
wte_require "$winbin/WINTEXT.EXE"
wte_require "$winbin/driver_wine_test.exe"
wte_workdir /tmp/capdlgXXXXXX
# The resident shell ends by itself once idle; wait for it before the folder goes.
wte_before_cleanup() {
  if [ -n "$winpid" ]; then kill "$winpid" 2>/dev/null || true; winpid=''; fi
  waitfor "! ls '$work'/ws/SHELL.PORT >/dev/null 2>&1" 300 || echo "the resident shell did not end" >&2
}
shot() { [ -n "${VELM_SHOT_DIR:-}" ] && import -window root "$VELM_SHOT_DIR/$1.png" 2>/dev/null || true; }
fail() {
  echo "FAIL: $*" >&2
  shot failed
  [ -n "${DISPLAY:-}" ] &&
    echo "windows: $(xdotool search --onlyvisible --name '.' getwindowname %@ 2>/dev/null | tr '\n' '|')" >&2
  [ -f "$work/win/WIN.INI" ] && { echo "WIN.INI:" >&2; cat "$work/win/WIN.INI" >&2; }
  exit 1
}

wte_network 'Capture-7' "$work/net" --queue LASER --queue PLOTTER
for form in 'PLAIN 0' 'LETTERHEAD 4'; do
  # shellcheck disable=SC2086 # name and number
  "$bin/brivane" forms "$work/net" add $form > /dev/null || fail "brivane forms add $form"
done
wte_serve "$work/net" || fail "no daemon"
mkdir -p "$work/win" "$work/ws"
export BRIVANE_NET="tcp:127.0.0.1:$port" BRIVANE_SERVER=FS1 BRIVANE_SHELL="$work/ws" \
  BRIVANE_SHELL_IDLE=8 BRIVANE_WORKSTATION="$work/no-settings.ini" \
  BRIVANE_WINDIR="$(winpath "$work/win")"
wte_xvfb || fail "no X server"
wte_prefix

# Logged in on the workstation's shell as SUPERVISOR (through the driver's ATTACH).
wine "$winbin/driver_wine_test.exe" attachonly FS1 SUPERVISOR Capture-7 > "$work/attach.out" 2>&1 ||
  fail "attach: $(cat "$work/attach.out")"

wine "$winbin/NETHOST.EXE" > "$work/host.out" 2>&1 &
winpid=$!
waitfor "xdotool search --name '^Network Host$' >/dev/null" 300 || fail "no host window: $(cat "$work/host.out")"
main=$(xdotool search --name '^Network Host$' | head -1)
probe() { wine "$winbin/WINTEXT.EXE" "$@" 2>/dev/null | tr -d '\r'; }
window() { wte_window "$1"; }
gone() { wte_gone "$1"; }
keys() { xdotool key --delay 120 "$@"; }
menu() {
  xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus --sync "$main"
  sleep 0.3
  keys "$@"
}
# The host's answer box ("Network"): its text, then OK.
answer() {
  window Network >/dev/null
  local text
  text=$(probe Network 65535)
  keys Return
  gone Network
  echo "$text"
}
network() { sed -n '/^\[Network\]/,/^\[/p' "$work/win/WIN.INI" 2>/dev/null | tr -d '\r'; }

# ---- 1. Browse queues: the attached server, then its queue.
menu alt+p b
window 'Browse Print Queues' >/dev/null
keys alt+s Home
waitfor "probe 'Browse Print Queues' 102 | grep -qx 'FS1/'" 50 || fail "path after the server: $(probe 'Browse Print Queues' 102)"
[ "$(probe 'Browse Print Queues' items:117 | tr '\n' ' ')" = "LASER PLOTTER " ] ||
  fail "queues: $(probe 'Browse Print Queues' items:117)"
keys alt+q Home
waitfor "probe 'Browse Print Queues' 102 | grep -qx 'FS1/LASER'" 50 || fail "path after the queue: $(probe 'Browse Print Queues' 102)"
shot browque
keys Return
gone 'Browse Print Queues'
got=$(answer)
[ "$got" = "WNETBROWSEDIALOG 0 FS1/LASER" ] || fail "browse answer: $got"
echo "ok   BROWQUE: FS1/LASER"

# ---- 2. Map printers: LPT2 to the first queue, permanent.
menu alt+p m
window 'Network - Printer Connections' >/dev/null
# No port chosen yet: Permanent is refused.
keys alt+m
window 'Brivane Error' >/dev/null
[ "$(probe 'Brivane Error' 65535)" = "A printer is not selected to make permanent." ] ||
  fail "permanent without a port: $(probe 'Brivane Error' 65535)"
keys Return
gone 'Brivane Error'
window 'Network - Printer Connections' >/dev/null
keys alt+p Home Down alt+q Down
waitfor "[ \"\$(probe 'Network - Printer Connections' 210)\" = FS1/LASER ]" 50 ||
  fail "queue chosen: $(probe 'Network - Printer Connections' 210)"
keys alt+m alt+n
waitfor "network | grep -qx 'LPT2:=FS1/LASER'" 100 || fail "no LPT2: in WIN.INI"
waitfor "network | grep -q '^LPT2-OPTIONS=[0-9]*,[0-9]*,[0-9]*,[0-9]*,[0-9]*,.*,SUPERVISOR$'" 100 ||
  fail "LPT2-OPTIONS: $(network)"
shot capture_connected
# Options... for LPT2: LETTERHEAD from the form list; the banner is on (LST:); OK.
keys alt+o
window 'Printer Options for LPT2:' >/dev/null
[ "$(probe 'Printer Options for LPT2:' items:233 | tr '\n' '|')" = 'PLAIN|LETTERHEAD|' ] ||
  fail "the form list: $(probe 'Printer Options for LPT2:' items:233)"
keys alt+r Down
waitfor "[ \"\$(probe 'Printer Options for LPT2:' 229)\" = LST: ]" 50 ||
  fail "banner text: $(probe 'Printer Options for LPT2:' 229)"
keys Return
gone 'Printer Options for LPT2:'
window 'Network - Printer Connections' >/dev/null
waitfor "network | grep -q '^LPT2-OPTIONS=[0-9]*,[0-9]*,[0-9]*,[0-9]*,4,LST:,SUPERVISOR$'" 100 ||
  fail "LPT2-OPTIONS after Options: $(network)"
echo "ok   Options...: LPT2 prints on LETTERHEAD with a banner"
keys alt+c
gone 'Network - Printer Connections'
got=$(answer)
[ "$got" = "WNETCONNECTIONDIALOG 0" ] || fail "map printers answer after a change: $got"
echo "ok   CAPTURE: LPT2 connected to FS1/LASER, permanent"

# ---- 3. A job printed to LPT2 lands in LASER.
wine "$winbin/driver_wine_test.exe" print LPT2 LASER 'Capture job' > "$work/print.out" 2>&1 ||
  fail "print: $(cat "$work/print.out")"
job=$("$bin/brivane" jobs "$work/net" LASER --options | grep 'Capture job') ||
  fail "no job in LASER: $("$bin/brivane" jobs "$work/net")"
# Form 4, the banner bit among the print flags, the banner text and the banner name.
IFS=$'\t' read -r _ _ _ _ _ _ _ form _ flags _ name text <<< "$job"
[ "$form" = 4 ] && (( 0x$flags & 0x80 )) && [ "$text" = LST: ] && [ "$name" = SUPERVISOR ] ||
  fail "the job's print options: $job"
"$bin/brivane" print "$work/net" --once --pace 0 > "$work/printed.out" 2>&1 || fail "print server: $(cat "$work/printed.out")"
ls "$work/net/FS1/printed/LASER/"*.PRN >/dev/null 2>&1 || fail "nothing printed from LASER"
echo "ok   a job to LPT2 waits in LASER on LETTERHEAD with a banner and is printed"

# ---- 4. Disconnect: both keys go.
menu alt+p m
window 'Network - Printer Connections' >/dev/null
keys alt+p Home Down
shot capture_permanent
keys alt+d
window 'Brivane Warning' >/dev/null
[ "$(probe 'Brivane Warning' 65535)" = "Disconnect network printer connection?" ] ||
  fail "question: $(probe 'Brivane Warning' 65535)"
keys Return
gone 'Brivane Warning'
waitfor "! network | grep -q '^LPT2'" 100 || fail "LPT2 keys stayed: $(network)"
keys Escape
gone 'Network - Printer Connections'
got=$(answer)
[ "$got" = "WNETCONNECTIONDIALOG 0" ] || fail "map printers answer: $got"
# Types that open nothing.
printf 'MAPPRINTERS 2\nBROWSEQUEUES 4\n' > "$work/script"
out=$(wine "$winbin/NETHOST.EXE" script "$(winpath "$work/script")" 2>/dev/null | tr -d '\r')
[ "$out" = $'WNETCONNECTIONDIALOG 2\nWNETBROWSEDIALOG 5' ] || fail "other types: $out"
echo "ok   CAPTURE: LPT2 disconnected, its keys removed"
