#!/usr/bin/env bash
# Broadcast messages end to end, in each processor mode: NETHOST.EXE plays the pop-up
# program (registers its window with SETBSERVER and waits for the driver's notice),
# `brivane send` leaves a message on the server for the host's connection, the host's
# shell learns of it, the driver posts its notice and the host fetches the message from
# the shell through PBRIVANEREQUEST. With Messages=off the driver installs no notification
# and no notice comes. Then the host's window as the pop-up: each message in a box, the
# window registered again after it.
# Usage: broadcast_fixture.sh NATIVE_BIN_DIR WINE_RUN NETHOST
set -euo pipefail
bin=$1 wine_run=$2 nethost=$3
# shellcheck source=scripts/lib/wine_test_env.sh
. "$(dirname "$0")/../../../scripts/lib/wine_test_env.sh"
wte_require "$nethost" wine
wte_workdir
# An X server and a Wine prefix of its own (when Xvfb is there): the keys of the window
# part must not meet another test's foreground window.
popup=0
if command -v xdotool >/dev/null && command -v Xvfb >/dev/null && wte_xvfb; then popup=1; fi
wte_prefix
wte_network 'Bcast-Secret' "$work/net"
wte_serve "$work/net"
wte_login   # the sender's kept SUPERVISOR login
fail() { echo "FAIL: $*" >&2; exit 1; }

# Runs the host waiting up to $4 seconds for a message in mode $1 with Brivane.INI text
# $2; sends $3 to its connection once it waits; leaves the host's answer in
# $work/host-$1.out.
waitAndSend() {
  local mode=$1 ini=$2 text=$3 seconds=$4 out="$work/host-$1.out" conn
  mkdir -p "$work/win-$mode"
  printf '[386Enh]\r\nFileSysChange=off\r\n' > "$work/win-$mode/SYSTEM.INI"
  printf '%s' "$ini" > "$work/win-$mode/Brivane.INI"
  rm -f "$out"  # an earlier host's answer must not pass for this one's
  BRIVANE_SERVER=FS1 BRIVANE_MODE=$mode BRIVANE_WINDIR="$(winpath "$work/win-$mode")" \
    "$wine_run" "$nethost" call WAITMESSAGE "$seconds" > "$out" 2>&1 &
  winpid=$!
  waitfor "grep -q '^WAITING' '$out'" 300 || fail "$mode: the host did not wait: $(cat "$out")"
  conn=$(sed -n 's/^WAITING \([0-9]*\).*/\1/p' "$out" | tr -d '\r')
  [ -n "$conn" ] && [ "$conn" != 0 ] || fail "$mode: no connection number: $(cat "$out")"
  "$bin/brivane" send FS1 --connection "$conn" "$text" > "$work/send.out" 2>&1 ||
    fail "$mode: brivane send: $(cat "$work/send.out")"
  grep -q "^connection $conn: kept" "$work/send.out" || fail "$mode: not kept: $(cat "$work/send.out")"
  wait "$winpid" || fail "$mode: the host failed: $(cat "$out")"
  winpid=''
}

# The notice's wParam is the CX the shell hands over: the number of messages held through
# the standard-mode callback, 0 from the multiplex call of real and enhanced mode.
for mode in real standard enhanced; do
  echo "== $mode mode"
  cx=0
  [ "$mode" = standard ] && cx=1
  waitAndSend "$mode" '' "Lunch at noon ($mode)" 30
  grep -q "^MESSAGE $cx Lunch at noon ($mode)" "$work/host-$mode.out" ||
    fail "$mode: the message did not reach the host: $(cat "$work/host-$mode.out")"
  echo "ok   the notice came and the message was fetched"
done

echo "== messages off: held, no notice"
# (No notification is installed at all, so a short wait shows it.)
waitAndSend enhanced $'[Options]\r\nMessages=off\r\n' "Held for later" 3
grep -q '^MESSAGE none' "$work/host-enhanced.out" ||
  fail "a notice came with messages off: $(cat "$work/host-enhanced.out")"
echo "ok   no notice with messages off"

# The host's window plays the pop-up program: each message is shown in a box, and after
# the box the window is registered again for the next one.
if [ "$popup" = 1 ]; then
  echo "== the pop-up of the host's window"
  mkdir -p "$work/win-popup"
  printf '[386Enh]\r\nFileSysChange=off\r\n' > "$work/win-popup/SYSTEM.INI"
  BRIVANE_SERVER=FS1 BRIVANE_MODE=enhanced BRIVANE_WINDIR="$(winpath "$work/win-popup")" \
    "$wine_run" "$nethost" > "$work/popup.out" 2>&1 &
  winpid=$!
  waitfor "xdotool search --name '^Network Host\$' >/dev/null 2>&1" 300 || fail "no host window"
  # Every connection of the server gets it, the host's among them.
  all=()
  for n in $(seq 1 12); do all+=(--connection "$n"); done
  for text in "First notice" "Second notice"; do
    "$bin/brivane" send FS1 "${all[@]}" "$text" > "$work/send.out" 2>&1 ||
      fail "brivane send: $(cat "$work/send.out")"
    waitfor "xdotool search --name '^Broadcast Message\$' >/dev/null 2>&1" 150 ||
      fail "no box for '$text'"
    box=$(xdotool search --name '^Broadcast Message$' | head -1)
    xdotool windowfocus --sync "$box" 2>/dev/null || true
    sleep 0.3
    xdotool key Return
    waitfor "! xdotool search --name '^Broadcast Message\$' >/dev/null 2>&1" 150 ||
      fail "the box of '$text' stayed"
  done
  echo "ok   each message in a box, the window registered again after it"
  host=$(xdotool search --name '^Network Host$' | head -1)
  xdotool windowfocus --sync "$host" 2>/dev/null || true
  sleep 0.3
  xdotool key alt+n x
  waitfor "! kill -0 $winpid 2>/dev/null" 100 || fail "the host did not end"
  winpid=''
fi
