#!/usr/bin/env bash
# The Add menu of VELMORAN.EXE as an administrator works it: under Wine on an X server of
# its own (Xvfb), driven by real key events (xdotool), against the daemon of a fresh
# network.
#   1. VELMORAN.EXE STAFF.TMP (the template file named at the start); Add > From a List
#      with a TAB list (Edit... opens it in the text editor; the algorithm dialog shows
#      the examples), a mock run, then a real run: CREATED.RPT in the viewer, the
#      accounts on the server, and the reports byte for byte those of `velmoran run` with
#      the same "a1" string (the mock run on the same server, the real run on a second
#      network made the same way).
#   2. Add > Individual User for one person with a supplied username and password: the
#      account on the server, and a login with that password.
#   3. Add > Run Batch Files on MASTER.RPT: PELLIXOR.EXE runs the template's batch file in
#      each new account's home directory; View > Batch File Report shows PELLIXOR.RPT.
#   4. A longer real run (600 people): the progress window and its counts.
# Usage: add_e2e_test.sh NATIVE_BIN_DIR WINDOWS_BIN_DIR WINE_PREFIX [SHOTS_DIR]
# SHOTS_DIR, when given, receives screenshots of the dialogs with their values (PNG).
# Exits 77 (skipped) when the Windows program, Wine, Xvfb or xdotool is missing.
set -euo pipefail
bin=$(cd "$1" && pwd)
winbin=$(cd "$2" && pwd)
mkdir -p "$(dirname "$3")"
export WINEPREFIX=$(cd "$(dirname "$3")" && pwd)/$(basename "$3") WINEDEBUG=-all
shots=${4:-}
# shellcheck source=scripts/lib/wine_test_env.sh
. "$(dirname "$0")/../../../scripts/lib/wine_test_env.sh"
wte_require "$winbin/VELMORAN.EXE" wine Xvfb xdotool
wte_workdir /tmp/addeXXXXXX
fail() {
  echo "FAIL: $*" >&2
  [ -z "$shots" ] || [ -z "${DISPLAY:-}" ] || import -window root "$shots/failure.png" 2>/dev/null || true
  exit 1
}
winpath() { printf 'Z:%s' "$1" | tr / '\\'; }

# Two networks made the same way: A behind the daemon for VELMORAN.EXE, B in-process for
# `velmoran run` of the same command strings.
makenet() {
  wte_network 'Adding-Secret-1' "$1"
  BRIVANE_NET="dir:$1" BRIVANE_WORKSTATION="$2" \
    "$bin/brivane" login FS1 SUPERVISOR --password-file "$work/pw" >/dev/null
  local sys
  sys=$("$bin/brivane" volumes "$1" | awk -F'\t' '$2 == "SYS" {print $3; exit}')
  mkdir -p "${sys:-$1/FS1/SYS}/USERS"
}
makenet "$work/netA" "$work/wsA.ini"
makenet "$work/netB" "$work/wsB.ini"
sysA=$("$bin/brivane" volumes "$work/netA" | awk -F'\t' '$2 == "SYS" {print $3; exit}')
sysA=${sysA:-$work/netA/FS1/SYS}
wte_serve "$work/netA" || fail "no daemon"
wte_login "$work/wsA.ini"
export VELMORAN_WINDIR="$work/windows"

# The template file (STAFF: home directories under SYS:USERS, the batch file MARK.BAT)
# and the user list; passwords the same as the usernames, so that runs compare.
mkdir "$work/run" "$work/mock" "$work/real"
cd "$work/run"
printf '@echo off\r\necho %%1 %%2> OUT.TXT\r\n' > MARK.BAT
"$bin/velmoran" template new STAFF.TMP >/dev/null
"$bin/velmoran" template set STAFF.TMP STAFF fdirHome=1 dirHome=SYS:USERS \
  fdirBatch=1 "dirBatch=$(winpath "$work/run/MARK.BAT")" >/dev/null
{
  printf 'Quenneval\tFerrant\tOdric\tSTAFF\n'
  printf 'Doe\tJohn\t\tSTAFF\n'
  printf 'Doe\tJane\t\tSTAFF\n'
  printf 'Ashdown\tMara\t\tSTAFF\textra text\n'
  printf 'Nobody\tNed\t\tNOSUCH\n'
} > PEOPLE.TXT
command=(a1 0 PEOPLE.TXT 0 1 1 PASSIT.TMP 1203712 -1)   # mock
realcommand=(a1 0 PEOPLE.TXT 0 1 0 PASSIT.TMP 1203712 -1)
for d in mock real; do cp STAFF.TMP "$work/$d/PASSIT.TMP"; cp PEOPLE.TXT "$work/$d/"; done
(cd "$work/mock" && "$bin/velmoran" run "${command[*]}" > run.out 2>&1) || [ $? = 3 ] ||
  fail "velmoran mock run: $(cat "$work/mock/run.out")"
(cd "$work/real" && BRIVANE_NET="dir:$work/netB" BRIVANE_WORKSTATION="$work/wsB.ini" \
  "$bin/velmoran" run "${realcommand[*]}" > run.out 2>&1) || [ $? = 3 ] ||
  fail "velmoran real run: $(cat "$work/real/run.out")"

# An X server of our own, and the Wine prefix of this test.
wte_xvfb || fail "no X server"
wte_prefix fonts
# The settings start from their defaults (the adding options are remembered there).
rm -f "$WINEPREFIX/drive_c/windows/VELMORAN.INI"
probe() { wine "$winbin/WINTEXT.EXE" "$@" 2>/dev/null | tr -d '\r'; }
shot() { [ -z "$shots" ] || import -window root "$shots/$1.png" 2>/dev/null || true; }
[ -z "$shots" ] || mkdir -p "$shots"
# The window captioned $1 (a whole caption), waited for up to $2 tenths of a second.
window() {
  waitfor "xdotool search --name '^$1\$' >/dev/null" "${2:-100}" || return 1
  xdotool search --name "^$1\$" | head -1
}
gone() { waitfor "! xdotool search --name '^$1\$' >/dev/null" "${2:-100}"; }
keys() { local w=$1; shift; xdotool windowfocus "$w" 2>/dev/null || true; sleep 0.2; xdotool key --delay 120 "$@"; }
typein() { local w=$1; shift; xdotool type --delay 60 "$*"; }

wine "$winbin/VELMORAN.EXE" STAFF.TMP > "$work/program.out" 2>&1 &
winpid=$!
main=$(window 'Velmoran v1.3 - FS1' 300) || fail "no main window: $(cat "$work/program.out")"

# Add > From a List (F5): a mock run with passwords the same as the usernames.
addList() {  # $1: run key (m mock, n real)
  keys "$main" F5
  local d
  d=$(window 'Add Multiple Users') || fail "no adding dialog"
  keys "$d" alt+x
  typein "$d" people.txt
  if [ "$1" = m ]; then
    [ "$(probe 'Add Multiple Users' 2012)" = QUENNEVF ] || fail "sample: $(probe 'Add Multiple Users' 2012)"
    # Edit...: the system text editor on the list file.
    keys "$d" alt+e
    # (the editor's window is first "Untitled", then named after the file it opened)
    waitfor "xdotool search --name 'PEOPLE.TXT.*Notepad' >/dev/null" 200 ||
      fail "the text editor did not open PEOPLE.TXT: $(xdotool search --name Notepad getwindowname %@ 2>/dev/null)"
    local n
    n=$(xdotool search --name 'PEOPLE.TXT.*Notepad' | head -1)
    shot editor
    keys "$n" alt+F4
    waitfor "! xdotool search --name 'Notepad' >/dev/null" 100 || fail "the editor stayed"
    # The algorithm dialog from the adding dialog, looked at and cancelled.
    keys "$d" alt+a
    local a
    a=$(window 'Username Algorithm') || fail "no algorithm dialog"
    [ "$(probe 'Username Algorithm' 107 110 129 130)" = "$(printf '1\n2\nQUENNEVF\nDOEJ')" ] ||
      fail "algorithm dialog: $(probe 'Username Algorithm' 107 110 129 130)"
    shot useralg
    keys "$a" Escape
    gone 'Username Algorithm' || fail "the algorithm dialog stayed"
  fi
  keys "$d" alt+f alt+s "alt+$1"
  shot "adduser-$1"
  [ "$(probe 'Add Multiple Users' 104)" = 'Z:\...\RUN\STAFF.TMP' ] ||
    fail "template file shown: $(probe 'Add Multiple Users' 104)"
  keys "$d" Return
  local v
  v=$(window 'View:  CREATED.RPT' 600) || fail "no viewer after the run: $(cat ERRORLOG.RPT 2>/dev/null)"
  viewed=$(probe 'View:  CREATED.RPT' 103)
  keys "$v" Escape
  gone 'View:  CREATED.RPT' || fail "the viewer stayed"
}
compare() {  # $1: the directory of `velmoran run`
  for f in CREATED.RPT NOTCREAT.RPT MODIFIED.RPT; do
    cmp -s "$f" "$1/$f" || fail "$f differs from velmoran run's: $(od -c "$f" | head -20) / $(od -c "$1/$f" | head -20)"
  done
}
addList m
echo "$viewed" | grep -q '^QUENNEVF ' || fail "mock CREATED.RPT in the viewer: $viewed"
compare "$work/mock"
"$bin/brivane" show "$work/netA" QUENNEVF >/dev/null 2>&1 && fail "a mock run made an account"

addList n
echo "$viewed" | grep -q '^ASHDOWNM ' || fail "CREATED.RPT in the viewer: $viewed"
compare "$work/real"
for user in QUENNEVF DOEJ DOEA ASHDOWNM; do
  "$bin/brivane" show "$work/netA" "$user" > "$work/show.out" 2>&1 || fail "no account $user: $(cat CREATED.RPT)"
done
[ -d "$sysA/USERS/QUENNEVF" ] || fail "no home directory: $(ls "$sysA/USERS")"
grep -q 'NOSUCH' NOTCREAT.RPT || fail "NOTCREAT.RPT: $(cat NOTCREAT.RPT)"

# Add > Individual User: a supplied username and password.
keys "$main" alt+a i
d=$(window 'Add Individual User') || fail "no individual dialog"
keys "$d" alt+l; typein "$d" Kestrel
keys "$d" alt+i; typein "$d" Anna
keys "$d" alt+u alt+r; typein "$d" akes
keys "$d" alt+p alt+w; typein "$d" wingbeat7
keys "$d" alt+n
shot adduseri
[ "$(probe 'Add Individual User' 2025 2027 100)" = "$(printf 'AKES\nWINGBEAT7\nSTAFF')" ] ||
  fail "individual fields: $(probe 'Add Individual User' 2025 2027 100)"
keys "$d" Return
v=$(window 'View:  CREATED.RPT' 600) || fail "no viewer after the individual run: $(cat ERRORLOG.RPT 2>/dev/null)"
viewed=$(probe 'View:  CREATED.RPT' 103)
keys "$v" Escape
gone 'View:  CREATED.RPT' || fail "the viewer stayed"
echo "$viewed" | grep -q '^AKES  *Kestrel  *Anna .*STAFF  *WINGBEAT7 ' || fail "individual CREATED.RPT: $viewed"
[ ! -e PASSIT.ADD ] || fail "PASSIT.ADD left behind"
"$bin/brivane" show "$work/netA" AKES > /dev/null 2>&1 || fail "no account AKES"
printf 'WINGBEAT7\n' > "$work/akes.pw"
BRIVANE_WORKSTATION="$work/wsAkes.ini" "$bin/brivane" login FS1 AKES --password-file "$work/akes.pw" \
  > /dev/null 2>&1 || fail "AKES cannot log in with the password given"

# Add > Run Batch Files on MASTER.RPT (every account of the real runs).
keys "$main" alt+a r
d=$(window 'Run Batch Files') || fail "no batch dialog"
typein "$d" master.rpt
shot pellixor
keys "$d" Return
gone 'Run Batch Files' || fail "the batch dialog stayed: $(cat ERRORLOG.RPT 2>/dev/null)"
waitfor "[ -f '$sysA/USERS/AKES/OUT.TXT' ]" 600 || fail "the batch files did not run: $(cat PELLIXOR.RPT 2>/dev/null)"
for user in QUENNEVF DOEJ DOEA ASHDOWNM AKES; do
  out=$(find "$sysA/USERS" -maxdepth 2 -ipath "*/$user/out.txt" | head -1)
  [ -n "$out" ] && grep -q "^$user [0-9A-F]" "$out" || fail "$user's batch file: $(cat "$out" 2>/dev/null)"
done
waitfor "grep -q 'AKES:' PELLIXOR.RPT 2>/dev/null" 100 || fail "PELLIXOR.RPT: $(cat PELLIXOR.RPT 2>/dev/null)"
# The batch runner's console window took the keyboard: a click gives it back.
sleep 2
eval "$(xdotool getwindowgeometry --shell "$main")"
xdotool mousemove --sync $((X + WIDTH / 2)) $((Y + HEIGHT - 40)) click 1
keys "$main" alt+v b
v=$(window 'View:  PELLIXOR.RPT') || fail "no batch report"
viewed=$(probe 'View:  PELLIXOR.RPT' 103)
shot batchreport
keys "$v" Escape
# Without status messages the report holds a line per account, in MASTER.RPT's order.
[ "$viewed" = "$(printf '%s\n' QUENNEVF: DOEJ: DOEA: ASHDOWNM: AKES:)" ] || fail "batch report: $viewed"

# A longer real run: the progress window with its counts while the run goes on.
for k in $(seq 600); do printf 'Bulk%03d\tBea\t\tSTAFF\n' "$k"; done > BULK.TXT
keys "$main" F5
d=$(window 'Add Multiple Users') || fail "no adding dialog"
keys "$d" alt+x
typein "$d" bulk.txt
keys "$d" alt+f alt+s alt+n Return
window 'Add Users' 300 > /dev/null || fail "no progress window"
shot userirpt
counts=$(probe 'Add Users' 207 205 206 || true)
v=$(window 'View:  CREATED.RPT' 1800) || fail "no viewer after the long run: $(cat ERRORLOG.RPT 2>/dev/null)"
keys "$v" Escape
gone 'View:  CREATED.RPT' || fail "the viewer stayed"
# The window may be gone before its texts are read; when read, they are the counts.
[ -z "$counts" ] || echo "$counts" | head -1 |
  grep -q '^Read: [0-9]*   Created: [0-9]*   Not created: 0   Modified: 0$' || fail "counts: $counts"
[ "$(grep -c $'\tSTAFF' CREATED.RPT)" = 600 ] || fail "the long run: $(head CREATED.RPT)"

keys "$main" alt+f x
waitfor "! kill -0 $winpid 2>/dev/null" 100 || fail "File > Exit did not end the program"
winpid=
echo ok
