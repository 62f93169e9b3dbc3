#!/usr/bin/env bash
# The selection, list, modify, delete and directory removal commands through
# `velmoran run` as an administrator uses them, against a network that keeps the result:
# accounts made by an adding run, then "g1".."g7" with a template's columns, "c1" and
# "c2" changing accounts, a mock group delete and "d5" removing the directories of its
# report, real deletes from a list and of one user, and SUPERVISOR left alone.
# Usage: select_program_test.sh BIN_DIR
set -euo pipefail
bin=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
run() { "$bin/velmoran" run "$@" > run.out 2> run.err || fail "velmoran run $*: $(cat run.out run.err)"; }
# A run that goes through but reports errors exits 3 and says how many.
run_with_errors() {
  local count=$1 status=0
  shift
  "$bin/velmoran" run "$@" > run.out 2> run.err || status=$?
  [ "$status" = 3 ] || fail "velmoran run $* exited $status: $(cat run.out run.err)"
  grep -qx "errors: $count (see ERRORLOG.RPT)" run.out || fail "velmoran run $*: $(cat run.out)"
}
has() { grep -q -- "$2" "$1" || fail "$1 lacks $2: $(cat -A "$1")"; }
hasnt() { if grep -q -- "$2" "$1"; then fail "$1 has $2: $(cat -A "$1")"; fi; }

mkdir -p "$work/run" "$work/windows"
printf 'Select-1\n' > "$work/pw"
"$bin/brivane" init "$work/net" --server FS1 --password-file "$work/pw" >/dev/null
export BRIVANE_WORKSTATION="$work/workstation.ini" VELMORAN_WINDIR="$work/windows"
export BRIVANE_NET="dir:$work/net"
"$bin/brivane" login FS1 SUPERVISOR --password-file "$work/pw" >/dev/null
"$bin/velmoran" group new STAFFGRP >/dev/null
sys=$("$bin/brivane" volumes "$work/net" | awk -F'\t' '$2 == "SYS" {print $3}')
mkdir -p "$sys/USERS"
cd "$work/run"
"$bin/velmoran" template new STAFF.TMP >/dev/null
"$bin/velmoran" template set STAFF.TMP STAFF fgroups=1 numGroups=1 group[0]=STAFFGRP \
  fdirHome=1 dirHome=SYS:USERS >/dev/null
# The list run's columns: full name, disabled, groups.
"$bin/velmoran" template set STAFF.TMP REPORT ffullname=1 facctDisabled=1 fgroups=1 >/dev/null
# The modify run's change: disable the accounts.
"$bin/velmoran" template set STAFF.TMP LOCK facctDisabled=1 acctDisabled=1 >/dev/null
printf 'Doe\tJohn\t\tSTAFF\nRoe\tAnn\t\tSTAFF\nPoe\tEd\t\tSTAFF\n' > people.txt
run "a1 0 people.txt 0 1 0 STAFF.TMP 1203712 -1"
for u in DOEJ ROEA POEE; do "$bin/brivane" show "$work/net" $u >/dev/null || fail "$u not created"; done
[ -d "$sys/USERS/DOEJ" ] || fail "no home directory"
touch "$sys/USERS/DOEJ/NOTES.TXT"; chmod 444 "$sys/USERS/DOEJ/NOTES.TXT"

# List all users with the template's columns: title, header, one line each.
run --template STAFF.TMP report "g1 0 0 1 0 0 0 0 0"
has PASSIT.FIL $'^Data for All Users\r$'
has PASSIT.FIL $'^Username       \tFULLNAME                      \tACCT DISAB\tGROUPS BELONGED TO\r$'
has PASSIT.FIL $'^DOEJ           \tJohn Doe                      \tEnabled   \tSTAFFGRP\t\r$'
has PASSIT.FIL '^SUPERVISOR '
grep -qx 'result: 0' run.out || fail "g1 result: $(cat run.out)"

# Members of a group into a file of the user's own as well.
run --template STAFF.TMP REPORT "g2 staffgrp OUT.TXT 0 0 0 0 0 0"
cmp -s PASSIT.FIL OUT.TXT || fail "the requested file differs"
[ "$(grep -c $'\tSTAFFGRP\t' PASSIT.FIL)" = 3 ] || fail "g2: $(cat PASSIT.FIL)"

# Modify the members: disabled, SUPERVISOR untouched and unlisted.
printf 'DOEJ\nROEA\nSUPERVISOR\n' > lock.txt
run --template STAFF.TMP LOCK "c5 0 0 1 lock.txt 0 0 0 0"
hasnt PASSIT.FIL '^SUPERVISOR'
run --template STAFF.TMP REPORT "g7 0 0 1 0 0 0 0 0"
has PASSIT.FIL $'^Data for Disabled Accounts\r$'
[ "$(grep -c 'Disabled  ' PASSIT.FIL)" = 2 ] || fail "g7: $(cat PASSIT.FIL)"
hasnt PASSIT.FIL '^POEE'
run "g4 0 0 1 1 1 99 0 0"  # nobody logged in but SUPERVISOR
has PASSIT.FIL '^POEE'
# Every user but the last fails: the script can tell.
printf 'ghost1\nghost2\nPOEE\n' > some.txt
run_with_errors 2 "g5 0 0 1 some.txt 0 0 0 0"
grep -qx 'result: 0' run.out || fail "g5 result: $(cat run.out)"
has PASSIT.FIL '^POEE'
run "g3 0 0 1 1 1 99 0 0"  # nobody expires
[ "$(wc -l < PASSIT.FIL)" = 2 ] || fail "g3: $(cat PASSIT.FIL)"

# A mock delete of the group deletes nobody and lists the home directories ...
run "d2 STAFFGRP 0 0 0 0 1 0 0"
has DELETED.RPT '^MOCK RUN: Users deleted'
has DELETED.RPT '^FS1/SYS:USERS\\DOEJ '
"$bin/brivane" show "$work/net" DOEJ >/dev/null || fail "a mock run deleted DOEJ"
# ... which "d5" removes, read-only files too.
run "d5 0 DELETED.RPT 0 0 0 0 0 0"
[ -d "$sys/USERS/DOEJ" ] && fail "DOEJ's home directory is still there"
[ -d "$sys/USERS" ] || fail "the parent directory went too"
has DELDIRS.TXT $'^  Deleting Main Dir: FS1/SYS:USERS\\\\DOEJ\r$'
has DELDIRS.TXT $'^   FILE:  NOTES.TXT\r$'

# Real deletes: from a list (a name without account is not deleted), then one user.
printf 'doej\nghost\n' > del.txt
run_with_errors 2 "d1 0 del.txt 0 0 0 0 0 0"
has DELETED.RPT '^DOEJ '
has NOTDELET.RPT '^GHOST '
if "$bin/brivane" show "$work/net" DOEJ >/dev/null 2>&1; then fail "DOEJ was not deleted"; fi
run "d6 ROEA"
[ -f ROEA.RPT ] || fail "no per-user file"
if "$bin/brivane" show "$work/net" ROEA >/dev/null 2>&1; then fail "ROEA was not deleted"; fi
if "$bin/velmoran" run "d6 SUPERVISOR" > run.out 2>&1; then fail "d6 SUPERVISOR succeeded"; fi
"$bin/brivane" show "$work/net" SUPERVISOR >/dev/null || fail "SUPERVISOR was deleted"
run "d3 0 0 0 0 0 0 0 0"  # POEE is enabled: nobody
"$bin/brivane" show "$work/net" POEE >/dev/null || fail "POEE was deleted"

if "$bin/velmoran" run --template STAFF.TMP NOPE "g1 0 0 1 0 0 0 0 0" > run.out 2>&1; then
  fail "a missing template was accepted"
fi
echo "select program test: ok"
