#!/usr/bin/env bash
# The Modify menu of VELMORAN.EXE across the selection dialogs and the restriction pages,
# as an administrator uses it: under Wine on an X server of its own (Xvfb), driven by real
# key events (xdotool), against the daemon of a network where `velmoran run` made accounts.
#  1. Modify > Individual User: the account chosen in the user dialog, its connection
#     limit changed on the connection page, OK on the summary; the server holds the limit.
#  2. Modify > By Expiration Date: the date dialog, "Require Password" with a minimum
#     length on the password page, OK; the report names the expired accounts and the
#     server holds the change for them only.
# With VELM_SHOT_DIR set, pictures of the live pages go there.
# Usage: modify_dialogs_test.sh NATIVE_BIN_DIR WINDOWS_BIN_DIR WINE_PREFIX
# Exits 77 (skipped) when the Windows program, Wine, Xvfb or xdotool is missing.
set -euo pipefail
bin=$(cd "$1" && pwd)
winbin=$2
export WINEPREFIX=$3 WINEDEBUG=-all
# shellcheck source=scripts/lib/wine_test_env.sh
. "$(dirname "$0")/../../../scripts/lib/wine_test_env.sh"
wte_require "$winbin/VELMORAN.EXE" wine Xvfb xdotool
wte_workdir /tmp/velmmodXXXXXX
shot() { [ -n "${VELM_SHOT_DIR:-}" ] && import -window root "$VELM_SHOT_DIR/$1.png" 2>/dev/null || true; }
fail() {
  echo "FAIL: $*" >&2
  shot failed
  [ -n "${DISPLAY:-}" ] &&
    echo "windows: $(xdotool search --onlyvisible --name '.' getwindowname %@ 2>/dev/null | tr '\n' '|')" >&2
  [ -f "$work/run/ERRORLOG.RPT" ] && { echo "ERRORLOG.RPT:" >&2; cat "$work/run/ERRORLOG.RPT" >&2; }
  exit 1
}
# A value of the account $1's login control as the server holds it.
login_control() {
  "$bin/brivane" show "$work/net" "$1" | sed -n "s/^ *\"$2\": \\([^,]*\\),\$/\\1/p"
}

# The network, its daemon, and accounts made by `velmoran run` through it: STAFF
# accounts expired in 2020 and limited to two connections, STUDENT accounts expiring 2030.
wte_network 'Modify-3' "$work/net"
wte_serve "$work/net" || fail "no daemon"
wte_login
export VELMORAN_WINDIR="$work/windows"
mkdir -p "$work/run"
cd "$work/run"
v="$bin/velmoran"
"$v" template new STAFF.TMP >/dev/null
"$v" template set STAFF.TMP STAFF fmaxConnect=1 maxConnect=2 facctExpiryDate=1 \
  'acctExpiryDate[0]=1' 'acctExpiryDate[1]=1' 'acctExpiryDate[2]=120' >/dev/null
"$v" template set STAFF.TMP STUDENT facctExpiryDate=1 'acctExpiryDate[0]=12' \
  'acctExpiryDate[1]=31' 'acctExpiryDate[2]=130' >/dev/null
printf 'Doe\tJohn\t\tSTAFF\nRoe\tAnn\t\tSTAFF\nKidd\tAmy\t\tSTUDENT\n' > people.txt
"$v" run "a1 0 people.txt 0 1 0 STAFF.TMP 1203712 -1" > a1.out 2>&1 || fail "adding run: $(cat a1.out)"
staff=$(awk -F'\t' '$0 ~ /\tSTAFF/ {gsub(/ /, "", $1); print $1}' CREATED.RPT | sort)
students=$(awk -F'\t' '$0 ~ /\tSTUDENT/ {gsub(/ /, "", $1); print $1}' CREATED.RPT)
[ "$(echo "$staff" | wc -w)" = 2 ] && [ "$(echo "$students" | wc -w)" = 1 ] ||
  fail "CREATED.RPT: $(cat CREATED.RPT)"
target=$(echo "$staff" | head -1)
[ "$(login_control "$target" maxConnections)" = 2 ] || fail "$target: $("$bin/brivane" show "$work/net" "$target")"

# An X server of our own, and the Wine prefix of this test.
wte_xvfb || fail "no X server"
wte_prefix fonts

wine "$winbin/VELMORAN.EXE" > "$work/program.out" 2>&1 &
winpid=$!
waitfor "xdotool search --name '^Velmoran v1.3' >/dev/null" 300 ||
  fail "no main window: $(cat "$work/program.out")"
main=$(xdotool search --name '^Velmoran v1.3' | head -1)
probe() { wine "$winbin/WINTEXT.EXE" "$@" 2>/dev/null | tr -d '\r'; }

# The window whose caption matches the pattern $1, waited for and given the keyboard.
window_like() {
  local w
  waitfor "xdotool search --name '$1' >/dev/null" 150 || fail "no window '$1'"
  w=$(xdotool search --name "$1" | head -1)
  xdotool windowfocus --sync "$w" 2>/dev/null || true
  sleep 0.3
  echo "$w"
}
window() { window_like "$(wte_exactly "$1")"; }
gone() { wte_gone "$1"; }
keys() { xdotool key --delay 120 "$@"; }
menu() {
  xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus --sync "$main"
  sleep 0.3
  keys "$@"
}
# Types $1 into the focused field, replacing what it holds.
field() { keys Home shift+End BackSpace; xdotool type --delay 60 "$1"; }

# ---- 1. Modify > Individual User: the connection limit.
menu alt+m i
window 'Select User' >/dev/null
# A search first, the account picked from its results.
field "$(echo "$target" | cut -c1-2)*"
keys Return
waitfor "probe 'Select User' items:101 | grep -qx '$target'" 100 ||
  fail "search results: $(probe 'Select User' items:101)"
keys Tab Home
waitfor "[ \"\$(probe 'Select User' 102)\" = '$target' ]" 50 || fail "the pick: $(probe 'Select User' 102)"
keys Return
summary="Account Restrictions for $target"
window "$summary" >/dev/null
[ "$(probe "$summary" 511)" = 2 ] || fail "the summary's connections: $(probe "$summary" 511)"
keys alt+o
window 'Connection Restrictions' >/dev/null
[ "$(probe 'Connection Restrictions' 120)" = 2 ] || fail "the connection page: $(probe 'Connection Restrictions' 120)"
keys alt+m
field 5
shot connection_page
keys Return
gone 'Connection Restrictions'
window "$summary" >/dev/null
[ "$(probe "$summary" 511)" = 5 ] || fail "the summary's connections: $(probe "$summary" 511)"
shot summary_modify
keys alt+g
window 'Identify Currently Existing Groups' >/dev/null
shot groups_modify
keys Escape
gone 'Identify Currently Existing Groups'
window "$summary" >/dev/null
keys Return
waitfor "[ \"\$(login_control '$target' maxConnections)\" = 5 ]" 100 ||
  fail "$target's connections on the server: $(login_control "$target" maxConnections)"
[ "$(login_control "$(echo "$staff" | tail -1)" maxConnections)" = 2 ] || fail "the other account changed"
gone "$summary"
window 'Select User' >/dev/null
keys Escape
gone 'Select User'

# ---- 2. Modify > By Expiration Date: today's date as the dialog offers it.
menu alt+m e
window 'Older Than...' >/dev/null
shot expiration_date
keys Return
gone 'Older Than...'
modify=$(window_like '^Modify Users - ')
caption=$(xdotool getwindowname "$modify")
keys alt+p
window 'Password Restrictions' >/dev/null
keys alt+p alt+m
field 9
shot password_modify
keys Return
gone 'Password Restrictions'
window "$caption" >/dev/null
[ "$(probe "$caption" 513 515)" = "$(printf 'Yes\n9')" ] || fail "the summary's password: $(probe "$caption" 513 515)"
shot summary_expiration
keys Return
waitfor "xdotool search --name '^View:' >/dev/null" 600 || fail "no report after the modify run"
window 'View:  PASSIT.FIL' >/dev/null
shot modify_report
# The report: the expired accounts, each with the password now required and its length.
for u in $staff; do
  awk -F'\t' -v u="$u" '{gsub(/ /, "")} $1 == u && $2 == "Required" && $4 == "9" {found = 1}
    END {exit !found}' PASSIT.FIL || fail "the report lacks $u: $(cat PASSIT.FIL)"
done
for u in $students SUPERVISOR; do
  if grep -q "^$u " PASSIT.FIL; then fail "the report names $u: $(cat PASSIT.FIL)"; fi
done
keys Return
gone 'View:  PASSIT.FIL'
for u in $staff; do
  [ "$(login_control "$u" minPasswordLength)" = 9 ] || fail "$u's minimum length: $(login_control "$u" minPasswordLength)"
done
for u in $students SUPERVISOR; do
  [ "$(login_control "$u" minPasswordLength)" = 0 ] || fail "$u was changed: $(login_control "$u" minPasswordLength)"
done
[ "$(login_control "$target" maxConnections)" = 5 ] || fail "the expiration run changed $target's connections"

menu alt+f x
waitfor "! kill -0 $winpid 2>/dev/null" 100 || fail "File > Exit did not end the program"
winpid=
echo ok
