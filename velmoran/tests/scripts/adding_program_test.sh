#!/usr/bin/env bash
# `velmoran run "a1 ..."` as an administrator uses it, against a network that keeps the
# result: in-process and through the daemon, mock then real, the reports byte for byte,
# the accounts as `brivane show` gives them, the plain progress lines, and Ctrl-C.
# Usage: adding_program_test.sh BIN_DIR
set -euo pipefail
bin=$(cd "$1" && pwd)
work=$(mktemp -d)
daemon=
cleanup() {
  [ -n "$daemon" ] && kill "$daemon" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

tab=$'\t'
# A report line: fixed-width columns, TABs, CR LF.
line() {
  printf '%-15.15s\t%-15.15s\t%-15.15s\t%-15.15s\t%-15.15s\t%-20.20s\t%-15.15s\t%s\r\n' \
    "$1" "$2" "$3" "$4" "$5" "$6" FS1 "$7"
}
header() {
  printf 'USERNAME       \tLAST NAME      \tFIRST          \tMIDDLE         \tDEPARTMENT     \tPASSWORD            \tSERVER NAME    \tEXTRA\r\n'
  printf -- '---------------\t---------------\t---------------\t---------------\t---------------\t--------------------\t---------------\t-----\r\n'
}
same() { cmp -s "$1" "$2" || { diff <(cat -A "$1") <(cat -A "$2") >&2 || true; fail "$3"; }; }

# One network, its template file and list; $1 is how velmoran reaches it.
setup() {
  local dir=$1
  mkdir -p "$dir/run" "$dir/windows"
  printf 'Adding-1\n' > "$dir/pw"
  "$bin/brivane" init "$dir/net" --server FS1 --password-file "$dir/pw" >/dev/null
  export BRIVANE_WORKSTATION="$dir/workstation.ini" VELMORAN_WINDIR="$dir/windows"
}

prepare() {
  local dir=$1
  "$bin/brivane" login FS1 SUPERVISOR --password-file "$dir/pw" >/dev/null
  "$bin/velmoran" group new STAFFGRP > "$dir/group.out"
  grep -q '^Group: STAFFGRP Successfully Created$' "$dir/group.out" || fail "group not created"
  sys=$("$bin/brivane" volumes "$dir/net" | awk -F'\t' '$2 == "SYS" {print $3}')
  mkdir -p "$sys/USERS"
  cd "$dir/run"
  printf 'MAP H:=SYS:USERS\r\n' > LOGIN.SCR
  "$bin/velmoran" template new STAFF.TMP >/dev/null
  "$bin/velmoran" template set STAFF.TMP STAFF fgroups=1 numGroups=2 group[0]=STAFFGRP \
    group[1]=EVERYONE fdirHome=1 dirHome=SYS:USERS fdirLogin=1 dirLogin=LOGIN.SCR \
    fvolumes=1 numVolumes=1 volName[0]=SYS volLimit[0]=4096 >/dev/null
  "$bin/velmoran" template set STAFF.TMP STUDENT facctExpiryDate=1 acctExpiryDate[0]=6 \
    acctExpiryDate[1]=30 acctExpiryDate[2]=127 >/dev/null
  printf 'Doe\tJohn\t\tSTAFF\tFront desk\nDoe\tJane\t\tstudent\nSmith\tAnn\tB\tVISITOR\tnote\nShort\tLine\nDoe\tJohn\t\tSTUDENT\tagain\n' > people.txt
}

check_run() {
  local dir=$1
  # Mock run, passwords same as username: nothing on the server, the reports exact.
  # Three people are not created: the run goes through and says so (exit status 3).
  local status=0
  "$bin/velmoran" run "a1 0 people.txt 0 1 1 STAFF.TMP 1203712 -1" > mock.out 2> mock.err ||
    status=$?
  [ "$status" = 3 ] || fail "mock run ended with $status: $(cat mock.err)"
  grep -qx 'errors: 3 (see ERRORLOG.RPT)' mock.out || fail "no error count: $(cat mock.out)"
  { header; line DOEJ Doe John "" STAFF DOEJ "Front desk"; line DOEA Doe Jane "" STUDENT DOEA ""; } > want.created
  { header; line N/A Smith Ann B VISITOR N/A note; line NOT_FOUND Short Line "" "" NOT_FOUND "";
    line DOEJ Doe John "" STUDENT N/A again; } > want.notcreat
  same CREATED.RPT want.created "mock CREATED.RPT"
  same NOTCREAT.RPT want.notcreat "mock NOTCREAT.RPT"
  grep -qx "\[####################\] 5/5 read  created 2  not created 3  modified 0" mock.out ||
    fail "no counts line: $(cat mock.out)"
  grep -qx 'result: 0' mock.out || fail "mock result"
  if "$bin/brivane" show "$dir/net" DOEJ >/dev/null 2>&1; then fail "a mock run created DOEJ"; fi

  # Real run: the same decisions, and the server keeps the accounts whole.
  status=0
  "$bin/velmoran" run "a1 0 people.txt 0 1 0 STAFF.TMP 1203712 -1" > real.out 2> real.err ||
    status=$?
  [ "$status" = 3 ] || fail "real run ended with $status: $(cat real.err)"
  same CREATED.RPT want.created "real CREATED.RPT"
  same NOTCREAT.RPT want.notcreat "real NOTCREAT.RPT"
  same MASTER.RPT want.created "MASTER.RPT"
  for f in CREATED.RPT NOTCREAT.RPT MODIFIED.RPT MASTER.RPT; do
    [ "$(stat -c %a "$f")" = 600 ] || fail "$f is readable by others"
  done
  "$bin/brivane" show "$dir/net" DOEJ > doej.json
  for want in '"fullName": "John Doe"' '"name": "STAFFGRP"' '"name": "EVERYONE"' \
              'SYS:USERS\\\\DOEJ' 'SYS:MAIL\\\\' '"limitKB": 4096'; do
    grep -q "$want" doej.json || fail "DOEJ lacks $want: $(cat doej.json)"
  done
  "$bin/brivane" show "$dir/net" DOEA > doea.json
  grep -q '"name": "STAFFGRP"' doea.json && fail "DOEA joined STAFF's group"
  grep -q '"userExpiryDate": "2027-06-30"' doea.json ||
    grep -q '2027' doea.json || fail "DOEA has no expiration: $(cat doea.json)"
  return 0
}

# --- In-process ------------------------------------------------------------------------
setup "$work/a"
export BRIVANE_NET="dir:$work/a/net"
prepare "$work/a"
check_run "$work/a"

# Ctrl-C: the run stops at its next check, reports it, and keeps what it wrote.
for i in $(seq 1 20000); do printf 'Person%05d\tAl\t\tSTUDENT\n' "$i"; done > many.txt
"$bin/velmoran" run "a1 0 many.txt 0 1 1 STAFF.TMP 1203712 -1" > cancel.out 2> cancel.err &
pid=$!
for _ in $(seq 200); do [ "$(wc -l < CREATED.RPT 2>/dev/null || echo 0)" -gt 10 ] && break; sleep 0.05; done
kill -INT "$pid"
status=0
wait "$pid" || status=$?
[ "$status" = 1 ] || fail "a cancelled run ended with $status"
grep -q '\*\*\* User halted process\.' cancel.err || fail "no halt message: $(cat cancel.err)"
grep -q $'^\*\*\* User halted process\.\r$' ERRORLOG.RPT || fail "halt not in the error log"
[ -f fullname.inf ] || fail "the name files of a cancelled run are gone"
lines=$(($(wc -l < CREATED.RPT) - 2))
[ "$lines" -gt 0 ] && [ "$lines" -lt 20000 ] || fail "a cancelled run wrote $lines lines"

# --- Through the daemon ----------------------------------------------------------------
setup "$work/b"
"$bin/brivane" serve "$work/b/net" --listen 127.0.0.1:0 > "$work/serve.out" 2>&1 &
daemon=$!
for _ in $(seq 50); do grep -q '^listening on' "$work/serve.out" 2>/dev/null && break; sleep 0.1; done
port=$(sed -n 's/^listening on 127.0.0.1:\([0-9]*\)$/\1/p' "$work/serve.out")
[ -n "$port" ] || fail "no port: $(cat "$work/serve.out")"
export BRIVANE_NET="tcp:127.0.0.1:$port"
prepare "$work/b"
check_run "$work/b"
echo "adding program test: ok (cancelled after $lines people)"
