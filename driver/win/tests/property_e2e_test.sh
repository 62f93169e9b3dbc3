#!/usr/bin/env bash
# File properties end to end: NETHOST.EXE plays the File Manager on an X server and a
# Wine prefix of the test's own, driven by real key events (xdotool), against a daemon.
# F: is connected through the driver (WNETADDCONNECTION) to FS2/SYS: on a resident shell
# the programs share. Then:
#   - one file: "&Network..." comes back, PROPERTY shows it, "&Sharable" ticked and OK,
#     and `brivane files` shows the file sharable;
#   - two files, one sharable: "&Sharable" shows the mixed state; Transactional ticked
#     and OK leaves Sharable as each file has it; clicked twice (mixed, off, on) it makes
#     both sharable;
#   - a file on a local drive: string 1167 in an error box and no dialog stays open;
#   - the same on a server with only the old-style file requests.
# Usage: property_e2e_test.sh NATIVE_BIN_DIR WIN_BIN_DIR WINEPREFIX [SHOTS_DIR]
# Exits 77 (skipped) when the Windows programs, Wine, Xvfb or xdotool are missing.
set -euo pipefail
bin=$(cd "$1" && pwd)
winbin=$(cd "$2" && pwd)
mkdir -p "$(dirname "$3")"
export WINEPREFIX=$(cd "$(dirname "$3")" && pwd)/$(basename "$3") WINEDEBUG=-all
shots=${4:-}
# shellcheck source=scripts/lib/wine_test_env.sh
. "$(dirname "$0")/../../../scripts/lib/wine_test_env.sh"
wte_require "$winbin/NETHOST.EXE" wine Xvfb xdotool
wte_require "$winbin/WINTEXT.EXE"
wte_require "$winbin/driver_wine_test.exe"
wte_workdir /tmp/propeXXXXXX
# The resident shell ends by itself once idle; wait for it before the folder goes.
wte_before_cleanup() {
  if [ -n "$winpid" ]; then kill "$winpid" 2>/dev/null || true; winpid=; fi
  for _ in $(seq 300); do ls "$work"/ws-*/SHELL.PORT >/dev/null 2>&1 || return 0; sleep 0.1; done
  echo "a resident shell did not end" >&2
}
fail() {
  echo "FAIL: $*" >&2
  [ -z "$shots" ] || [ -z "${DISPLAY:-}" ] || import -window root "$shots/failure.png" 2>/dev/null || true
  exit 1
}

wte_network 'Props-Secret' "$work/net"
"$bin/brivane" init "$work/net" --server FS2 --password-file "$work/pw" >/dev/null
"$bin/brivane" init "$work/net" --server OLD --no-extended-directory --password-file "$work/pw" >/dev/null
for server in FS2 OLD; do
  sys=$("$bin/brivane" volumes "$work/net" --server $server | awk -F'\t' '$2 == "SYS" {print $3; exit}')
  mkdir -p "$sys/SHARED"
  for f in FILE.TXT B.TXT; do printf 'data of %s\r\n' "$f" > "$sys/SHARED/$f"; done
done
wte_serve "$work/net" || fail "no daemon"
wte_xvfb || fail "no X server"
wte_prefix
probe() { wine "$winbin/WINTEXT.EXE" "$@" 2>/dev/null | tr -d '\r'; }
shot() { [ -z "$shots" ] || import -window root "$shots/$1.png" 2>/dev/null || true; }
[ -z "$shots" ] || mkdir -p "$shots"
window() {
  waitfor "xdotool search --name '^$1\$' >/dev/null" "${2:-150}" || return 1
  xdotool search --name "^$1\$" | head -1
}
gone() { waitfor "! xdotool search --name '^$1\$' >/dev/null" "${2:-100}"; }
keys() { local w=$1; shift; xdotool windowfocus "$w" 2>/dev/null || true; sleep 0.3; xdotool key --delay 150 "$@"; }
# The attributes `brivane files` shows for SYS:SHARED/$2 on server $1.
attributes() { "$bin/brivane" files "$work/net" "SYS:SHARED/$2" --server "$1" | cut -f4; }

# Runs NETHOST.EXE in the background with its answer in $work/host.out.
host() {
  wine "$winbin/NETHOST.EXE" call "$@" > "$work/host.out" 2>&1 &
  winpid=$!
}
# Waits for NETHOST.EXE to end and checks its answer line.
answered() {
  waitfor "! kill -0 $winpid 2>/dev/null" 150 || fail "NETHOST did not end: $(cat "$work/host.out")"
  wait "$winpid" 2>/dev/null || true
  winpid=
  local out
  out=$(tr -d '\r' < "$work/host.out")
  [ "$out" = "$1" ] || fail "NETHOST answered '$out', not '$1'"
}

for server in FS2 OLD; do
  echo "== $server"
  export BRIVANE_NET="tcp:127.0.0.1:$port" BRIVANE_SERVER=FS1 BRIVANE_SHELL="$work/ws-$server" \
    BRIVANE_SHELL_IDLE=20 BRIVANE_WORKSTATION="$work/no-settings.ini" \
    BRIVANE_WINDIR="$(winpath "$work/win-$server")"
  mkdir -p "$work/win-$server"
  wine "$winbin/driver_wine_test.exe" attachonly "$server" SUPERVISOR Props-Secret ||
    fail "attach to $server"
  wine "$winbin/driver_wine_test.exe" connect F: "$server/SYS:" || fail "F: to $server/SYS:"

  # One file: the button, the dialog, Sharable ticked, OK.
  host PROPERTIES 'F:\SHARED\FILE.TXT'
  w=$(window 'Properties for FILE.TXT') || fail "no PROPERTY for FILE.TXT: $(cat "$work/host.out")"
  [ "$(probe 'Properties for FILE.TXT' 358 362 359 check:367)" = "$(printf 'FILE.TXT\nSUPERVISOR\n%s\n0' \
    "$([ $server = FS2 ] && echo '18  Bytes' || echo 18)")" ] ||
    fail "PROPERTY of one file: $(probe 'Properties for FILE.TXT' 358 362 359 check:367)"
  shot "property-one-$server"
  keys "$w" alt+s
  [ "$(probe 'Properties for FILE.TXT' check:367)" = 1 ] || fail "Sharable was not ticked"
  keys "$w" Return
  answered "PROPERTIES 0 &Network... 0"
  [ "$(attributes $server FILE.TXT)" = sharable ] || fail "FILE.TXT: $(attributes $server FILE.TXT)"
  echo "ok   one file ticked Sharable; the server keeps it"

  # Two files, one sharable: mixed; OK after Transactional keeps Sharable as it was.
  host WNETPROPERTYDIALOG 'F:\SHARED\FILE.TXT' 'F:\SHARED\B.TXT'
  w=$(window 'Brivane Properties') || fail "no PROPERTY for two files: $(cat "$work/host.out")"
  [ "$(probe 'Brivane Properties' 358 check:367 check:369)" = "$(printf '2 Files Selected\n2\n0')" ] ||
    fail "PROPERTY of two files: $(probe 'Brivane Properties' 358 check:367 check:369)"
  shot "property-two-$server"
  keys "$w" alt+t
  keys "$w" Return
  answered "WNETPROPERTYDIALOG 0"
  [ "$(attributes $server FILE.TXT)" = sharable,transactional ] || fail "FILE.TXT: $(attributes $server FILE.TXT)"
  [ "$(attributes $server B.TXT)" = transactional ] || fail "B.TXT: $(attributes $server B.TXT)"
  echo "ok   two files: Sharable mixed, left so it keeps both"
  host WNETPROPERTYDIALOG 'F:\SHARED\FILE.TXT' 'F:\SHARED\B.TXT'
  w=$(window 'Brivane Properties') || fail "no PROPERTY for two files again"
  keys "$w" alt+s
  [ "$(probe 'Brivane Properties' check:367)" = 0 ] || fail "mixed did not go to off"
  keys "$w" alt+s Return
  answered "WNETPROPERTYDIALOG 0"
  [ "$(attributes $server B.TXT)" = sharable,transactional ] || fail "B.TXT: $(attributes $server B.TXT)"
  echo "ok   two files: mixed, off, on makes both sharable"

  # A file on a local drive: string 1167 and no dialog left open.
  host WNETPROPERTYDIALOG 'C:\WINDOWS\WIN.INI'
  w=$(window 'Brivane Error') || fail "no error box for a local drive: $(cat "$work/host.out")"
  box=$(probe 'Brivane Error' 65535)
  [ "$box" = "No extended information available for local drives." ] || fail "the error box says '$box'"
  keys "$w" Return
  answered "WNETPROPERTYDIALOG 0"
  xdotool search --name 'Properties' >/dev/null 2>&1 && fail "a PROPERTY dialog stayed open"
  echo "ok   a local drive: string 1167, no dialog stays"
  if [ $server = FS2 ]; then
    # The host window's menu: Network > File properties... asks for the names.
    wine "$winbin/NETHOST.EXE" > "$work/host.out" 2>&1 &
    winpid=$!
    w=$(window 'Network Host') || fail "no host window: $(cat "$work/host.out")"
    # The menu bar's first item, then the item's mnemonic.
    sleep 1
    eval "$(xdotool getwindowgeometry --shell "$w")"
    xdotool mousemove --sync $((X + 25)) $((Y + 10)) click 1
    sleep 0.5
    shot "property-menu"
    xdotool key p
    w=$(window 'File Properties') || fail "Network > File properties... asked for no names"
    xdotool type --delay 60 'F:\SHARED\B.TXT'
    shot "property-ask"
    keys "$w" Return
    w=$(window 'Properties for B.TXT') || fail "no PROPERTY from the menu"
    keys "$w" Escape
    w=$(window 'Network') || fail "no answer box"
    keys "$w" Return
    w=$(window 'Network Host') || fail "the host window went"
    keys "$w" alt+F4
    waitfor "! kill -0 $winpid 2>/dev/null" 100 || fail "the host window did not close"
    winpid=
    echo "ok   Network > File properties... from the host window's menu"
  fi
  wine "$winbin/driver_wine_test.exe" disconnect F: || fail "F: cancelled"
done
