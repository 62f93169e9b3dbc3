#!/usr/bin/env bash
# Template editing in VELMORAN.EXE as a person does it: under Wine on an X server of its
# own (Xvfb), real key events (xdotool), against a daemon. File > New Templates, a file
# named, a template STAFF typed into the list, an account expiration and a minimum
# password length entered on the restriction pages, a group of the server inserted through
# the summary page's Groups button, Close, the changes saved over the file; the file then holds exactly the bytes `velmoran template set` writes for the same
# values. With VELM_SHOT_DIR set, pictures of the live pages go there.
# Usage: templates_window_test.sh NATIVE_BIN_DIR WINDOWS_BIN_DIR WINE_PREFIX
# Exits 77 (skipped) when the Windows program, Wine, Xvfb or xdotool is missing.
set -euo pipefail
bin=$(cd "$1" && pwd)
winbin=$(cd "$2" && pwd)
export WINEPREFIX=$3 WINEDEBUG=-all
# shellcheck source=scripts/lib/wine_test_env.sh
. "$(dirname "$0")/../../../scripts/lib/wine_test_env.sh"
wte_require "$winbin/VELMORAN.EXE" wine Xvfb xdotool
wte_workdir /tmp/velmtplXXXXXX
fail() {
  echo "FAIL: $*" >&2
  echo "windows: $(xdotool search --onlyvisible --name '.' getwindowname %@ 2>/dev/null | tr '\n' '|')" >&2
  [ -f "$work/program.out" ] && tail -5 "$work/program.out" >&2
  exit 1
}
# Waits for the window named exactly $1 and gives it the keyboard.
window() {
  waitfor "xdotool search --name '^$1\$' >/dev/null" "${2:-150}" || fail "no window '$1'"
  local w
  w=$(xdotool search --name "^$1\$" | tail -1)
  xdotool windowactivate --sync "$w" 2>/dev/null || xdotool windowfocus --sync "$w" 2>/dev/null || true
  sleep 0.3
  echo "$w"
}
keys() { xdotool key --delay 120 "$@"; }
text() { xdotool type --delay 80 "$1"; }
probe() { wine "$winbin/WINTEXT.EXE" "$@" 2>/dev/null | tr -d '\r'; }
shot() { [ -n "${VELM_SHOT_DIR:-}" ] && import -window root "$VELM_SHOT_DIR/$1.png" 2>/dev/null || true; }

wte_network 'Templ-Window-1' "$work/net"
wte_serve "$work/net" || fail "no daemon"
wte_login
export VELMORAN_WINDIR="$work/windows"
"$bin/velmoran" group new STAFFGRP >/dev/null
mkdir "$work/run"
cd "$work/run"

wte_xvfb || fail "no X server"
wte_prefix

wine "$winbin/VELMORAN.EXE" > "$work/program.out" 2>&1 &
winpid=$!
main=$(window 'Velmoran v1.3 - FS1' 600)

# File > New Templates, the file named.
keys alt+f n
window 'Save New Templates As' >/dev/null
text staff.tmp
keys Return
# The list: a new title typed, Edit.
window 'List of Templates' >/dev/null
shot list_empty
text staff
keys alt+e
window 'Account Restrictions for STAFF' >/dev/null
keys alt+a
window 'Account Restrictions' >/dev/null
keys alt+t
text 12
keys Tab
text 31
keys Tab
text 130
shot live_account
keys Return
window 'Account Restrictions for STAFF' >/dev/null
keys alt+p
window 'Password Restrictions' >/dev/null
keys alt+p
keys alt+m
text 8
shot live_password
keys Return
window 'Account Restrictions for STAFF' >/dev/null
# Groups...: the server's group inserted into the list the template gives.
keys alt+g
window 'Identify Currently Existing Groups' >/dev/null
keys alt+a Home Down
sleep 0.3
# Insert moves the group over and goes grey: Return must still reach OK.
keys alt+i
sleep 0.3
shot live_groups
[ "$(probe 'Identify Currently Existing Groups' items:110)" = STAFFGRP ] ||
  fail "the chosen groups: $(probe 'Identify Currently Existing Groups' items:110)"
keys Return
waitfor "! xdotool search --name '^Identify Currently Existing Groups\$' >/dev/null" 50 ||
  fail "Return after Insert did not close the groups dialog"
window 'Account Restrictions for STAFF' >/dev/null
[ "$(probe 'Account Restrictions for STAFF' items:531)" = STAFFGRP ] ||
  fail "the summary's groups: $(probe 'Account Restrictions for STAFF' items:531)"
shot live_summary
keys Return
window 'List of Templates' >/dev/null
shot list_staff
keys Return
# "Template file has changed.  Save changes?"
window 'Save\?' >/dev/null
keys y
window 'Save Templates As' >/dev/null
keys Return
# The file exists: overwrite it.
sleep 1
keys y
waitfor "! xdotool search --name '^Save Templates As\$' >/dev/null" 100 || fail "the save dialog stayed"
waitfor "[ \"\$(ls | grep -c '^~VT')\" = 0 ]" 50 || fail "the working copy stayed: $(ls)"

# The same values through the command line.
"$bin/velmoran" template new expected.tmp >/dev/null
"$bin/velmoran" template set expected.tmp STAFF facctExpiryDate=1 'acctExpiryDate[0]=12' \
  'acctExpiryDate[1]=31' 'acctExpiryDate[2]=130' freqPw=1 fminPwLength=1 minPwLength=8 \
  fpwExpiryDate=2 freqPwChg=0 fpwDays=1 funiqPw=0 fgroups=1 numGroups=1 group[0]=STAFFGRP >/dev/null
cmp STAFF.TMP expected.tmp || fail "STAFF.TMP: $(cat STAFF.TMP) expected: $(cat expected.tmp)"

xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus --sync "$main" 2>/dev/null || true
keys alt+f x
waitfor "! kill -0 $winpid 2>/dev/null" 100 || fail "File > Exit did not end the program"
winpid=
echo ok
