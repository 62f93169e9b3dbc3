#!/usr/bin/env bash
# The selection dialogs of VELMORAN.EXE as an administrator uses them: under Wine on an X
# server of its own (Xvfb), driven by real key events (xdotool), against the daemon of a
# network where `velmoran run` made accounts before.
#  1. List > Members of a Group to the screen and to a file: the reports are byte for byte
#     what `velmoran run` of the same command string writes.
#  2. Delete > Members of a Group as a mock run (nobody deleted), then real (the accounts
#     gone), then Delete > Directories on DELETED.RPT (their home directories gone).
#  3. Delete > Individual User through the user dialog's search.
# With SHOTS=DIR the screen is saved as PNG pictures there on the way.
# Usage: selection_dialogs_test.sh NATIVE_BIN_DIR WINDOWS_BIN_DIR WINE_PREFIX
# Exits 77 (skipped) when the Windows program, Wine, Xvfb or xdotool is missing.
set -euo pipefail
bin=$(cd "$1" && pwd)
winbin=$2
export WINEPREFIX=$3 WINEDEBUG=-all
# shellcheck source=scripts/lib/wine_test_env.sh
. "$(dirname "$0")/../../../scripts/lib/wine_test_env.sh"
wte_require "$winbin/VELMORAN.EXE" wine Xvfb xdotool
wte_workdir /tmp/velmselXXXXXX
shot() { [ -n "${SHOTS:-}" ] && import -window root "$SHOTS/$1.png" 2>/dev/null || true; }
fail() {
  echo "FAIL: $*" >&2
  shot failed
  [ -f "$work/run/ERRORLOG.RPT" ] && { echo "ERRORLOG.RPT:" >&2; cat "$work/run/ERRORLOG.RPT" >&2; }
  exit 1
}

# The network, its daemon, and accounts made by `velmoran run` through it.
wte_network 'Select-2' "$work/net"
wte_serve "$work/net" || fail "no daemon"
wte_login
export VELMORAN_WINDIR="$work/windows"
"$bin/velmoran" group new STAFFGRP STUDENTS >/dev/null
sys=$("$bin/brivane" volumes "$work/net" | awk -F'\t' '$2 == "SYS" {print $3}')
mkdir -p "$sys/USERS" "$work/run" "$work/cli"
cd "$work/run"
v="$bin/velmoran"
"$v" template new STAFF.TMP >/dev/null
"$v" template set STAFF.TMP STAFF fgroups=1 numGroups=1 group[0]=STAFFGRP \
  fdirHome=1 dirHome=SYS:USERS >/dev/null
"$v" template set STAFF.TMP STUDENT fgroups=1 numGroups=1 group[0]=STUDENTS \
  fdirHome=1 dirHome=SYS:USERS >/dev/null
# What "Select All Restrictions" of the list dialog leaves in the change record.
"$v" template set STAFF.TMP ALL ffullname=1 facctExpiryDate=1 facctDisabled=1 facctBalance=1 \
  facctLowLimit=1 freqPw=1 fpwExpiryDate=1 fminPwLength=1 fpwDays=1 funiqPw=1 fmaxConnect=1 \
  fgrLogAllowed=1 fgrLogRemain=1 fvolumes=1 fgroups=1 >/dev/null
printf 'Doe\tJohn\t\tSTAFF\nRoe\tAnn\t\tSTAFF\nPoe\tEd\t\tSTAFF\nKidd\tAmy\t\tSTUDENT\nKidd\tBob\t\tSTUDENT\n' > people.txt
"$v" run "a1 0 people.txt 0 1 0 STAFF.TMP 1203712 -1" > a1.out 2>&1 || fail "adding run: $(cat a1.out)"
staff=$(awk -F'\t' '$0 ~ /\tSTAFF/ {gsub(/ /, "", $1); print $1}' CREATED.RPT)
students=$(awk -F'\t' '$0 ~ /\tSTUDENT/ {gsub(/ /, "", $1); print $1}' CREATED.RPT)
[ "$(echo "$staff" | wc -w)" = 3 ] && [ "$(echo "$students" | wc -w)" = 2 ] ||
  fail "CREATED.RPT: $(cat CREATED.RPT)"
for u in $staff; do [ -d "$sys/USERS/$u" ] || fail "no home directory for $u"; done

# The reports `velmoran run` writes for the list commands the dialogs will build.
(cd "$work/cli" && "$v" run --template "$work/run/STAFF.TMP" ALL "g2 STAFFGRP 0 1 0 0 0 0 0" \
   > g2.out 2>&1 && cp PASSIT.FIL screen.fil &&
 "$v" run --template "$work/run/STAFF.TMP" ALL "g2 STAFFGRP OUT.TXT 0 0 0 0 0 0" >> g2.out 2>&1) ||
  fail "velmoran run g2: $(cat "$work/cli/g2.out")"

# An X server of our own, and the Wine prefix of this test.
wte_xvfb || fail "no X server"
wte_prefix fonts

wine "$winbin/VELMORAN.EXE" > "$work/program.out" 2>&1 &
winpid=$!
waitfor "xdotool search --name '^Velmoran v1.3' >/dev/null" 300 ||
  fail "no main window: $(cat "$work/program.out")"
main=$(xdotool search --name '^Velmoran v1.3' | head -1)
probe() { wine "$winbin/WINTEXT.EXE" "$@" 2>/dev/null | tr -d '\r'; }

# The caption $1 as a pattern that matches it exactly.
exactly() { printf '^%s$' "$(printf '%s' "$1" | sed 's/[][\\.*?+()^$]/\\&/g')"; }
# The window captioned exactly $1, waited for and given the keyboard.
window() {
  local w pattern
  pattern=$(exactly "$1")
  waitfor "xdotool search --name '$pattern' >/dev/null" 150 || fail "no window '$1'"
  w=$(xdotool search --name "$pattern" | head -1)
  xdotool windowfocus --sync "$w" 2>/dev/null || true
  sleep 0.3
  echo "$w"
}
gone() { waitfor "! xdotool search --name '$(exactly "$1")' >/dev/null" 150 || fail "'$1' stayed open"; }
keys() { xdotool key --delay 120 "$@"; }
menu() {
  xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus --sync "$main"
  sleep 0.3
  keys "$@"
}
# Types $2 into the focused field of the window $1, replacing what it holds.
field() { keys Home shift+End BackSpace; xdotool type --delay 60 "$2"; }
# The group dialog: the group typed, OK.
group() {
  window 'Which Group?' >/dev/null
  field 'Which Group?' "$1"
  shot group-dialog
  keys Return
  gone 'Which Group?'
}

# ---- 1. List > Members of a Group, to the screen and to a file.
menu alt+l m
group STAFFGRP
window 'List Users - STAFFGRP' >/dev/null
[ "$(probe 'List Users - STAFFGRP' 114 0)" != "" ] || fail "no restriction dialog"
keys alt+t
shot restriction-choice
keys Return
window 'View:  PASSIT.FIL' >/dev/null
shot list-viewer
cmp PASSIT.FIL "$work/cli/screen.fil" || fail "the list on the screen differs from velmoran run's"
keys Return
gone 'View:  PASSIT.FIL'

menu alt+l m
group STAFFGRP
window 'List Users - STAFFGRP' >/dev/null
keys alt+t alt+f Return
window 'Save Output To File' >/dev/null
field 'Save Output To File' OUT.TXT
keys Return
waitfor "[ -s OUT.TXT ] && ! xdotool search --name '^List Users: ' >/dev/null" 300 || fail "no OUT.TXT"
sleep 1
if xdotool search --name '^View:' >/dev/null; then fail "a viewer after a list to a file"; fi
cmp OUT.TXT "$work/cli/OUT.TXT" || fail "the list in the file differs from velmoran run's"

# ---- 2. Delete > Members of a Group: a mock run, then a real one, then the directories.
menu alt+d m
group STAFFGRP
window 'Are you sure?' >/dev/null
shot delete-confirmation
keys Return  # the mock run is chosen
window 'View:  DELETED.RPT' >/dev/null
keys Return
gone 'View:  DELETED.RPT'
for u in $staff; do "$bin/brivane" show "$work/net" "$u" >/dev/null || fail "the mock run deleted $u"; done

menu alt+d m
group STAFFGRP
window 'Are you sure?' >/dev/null
keys alt+d
shot delete-real
keys Return
window 'View:  DELETED.RPT' >/dev/null
keys Return
gone 'View:  DELETED.RPT'
for u in $staff; do
  if "$bin/brivane" show "$work/net" "$u" >/dev/null 2>&1; then fail "$u was not deleted"; fi
  grep -q "USERS.$u" DELETED.RPT || fail "DELETED.RPT lacks $u's home directory: $(cat DELETED.RPT)"
done
for u in $students; do "$bin/brivane" show "$work/net" "$u" >/dev/null || fail "$u was deleted"; done

menu alt+d Up Return
window 'Delete Directories:  Select a File' >/dev/null
field 'Delete Directories:  Select a File' DELETED.RPT
keys Return
window 'Warning' >/dev/null
keys Return
window 'View:  DELDIRS.TXT' >/dev/null
keys Return
gone 'View:  DELDIRS.TXT'
for u in $staff; do [ ! -e "$sys/USERS/$u" ] || fail "$u's home directory is still there"; done
for u in $students; do [ -d "$sys/USERS/$u" ] || fail "$u's home directory was removed"; done

# ---- 3. Delete > Individual User through the search.
target=$(echo "$students" | sort | head -1)
menu alt+d i
window 'Select User' >/dev/null
field 'Select User' 'KI*'
keys Return
waitfor "[ \"\$(probe 'Select User' items:101 | wc -l)\" = 2 ]" 100 ||
  fail "search results: $(probe 'Select User' items:101)"
[ "$(probe 'Select User' items:101 | sort | tr '\n' ' ')" = "$(echo $students | tr ' ' '\n' | sort | tr '\n' ' ')" ] ||
  fail "search results: $(probe 'Select User' items:101)"
keys Tab Home
waitfor "[ \"\$(probe 'Select User' 102)\" = '$target' ]" 50 || fail "the pick: $(probe 'Select User' 102)"
[ "$(probe 'Select User' 1)" = Delete ] || fail "button 1: $(probe 'Select User' 1)"
shot select-user
keys Return
window 'Delete Selected User' >/dev/null
shot delete-question
keys Return  # Yes
waitfor "! \"$bin/brivane\" show '$work/net' '$target' >/dev/null 2>&1" 100 || fail "$target was not deleted"
window 'Delete Selected User' >/dev/null  # "User deleted successfully."
keys Return
window 'Select User' >/dev/null
keys Escape
gone 'Select User'
[ -f "$(echo "$target" | cut -c1-8).RPT" ] || fail "no trustee file for $target"
other=$(echo "$students" | sort | tail -1)
"$bin/brivane" show "$work/net" "$other" >/dev/null || fail "$other was deleted"
"$bin/brivane" show "$work/net" SUPERVISOR >/dev/null || fail "SUPERVISOR is gone"

menu alt+f x
waitfor "! kill -0 $winpid 2>/dev/null" 100 || fail "File > Exit did not end the program"
winpid=
echo ok
