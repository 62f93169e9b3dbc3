#!/usr/bin/env bash
# Real adding runs killed (kill -9) at many points, in-process and through the daemon
# (the daemon killed): right after each kill every account on the server is listed in
# CREATED.RPT or in the run's journal; a rerun of the same list lists every account in
# its CREATED.RPT once, with a password the account accepts, and makes nobody twice. A
# lost daemon stops the run at once (result 1) with the rest listed as not handled.
# Kill points are request counts (BRIVANE_KILL_AFTER_REQUESTS): the process kills itself
# right after carrying out that request, before the answer leaves.
# Usage: crash_program_test.sh BIN_DIR
set -euo pipefail
bin=$(cd "$1" && pwd)
work=$(mktemp -d)
daemon=
cleanup() {
  if [ -n "$daemon" ]; then kill "$daemon" 2>/dev/null || true; wait "$daemon" 2>/dev/null || true; fi
  if [ -z "${KEEP_WORK:-}" ]; then rm -rf "$work"; else echo "kept $work" >&2; fi
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

people() {
  for n in Adams Baker Clark Davis Evans Fox Green Hill Irwin Jones; do
    printf '%s\tAnn\t\tSTAFF\tnote %s\n' "$n" "$n"
  done
}

# A fresh network with its group, template file and list; $1 the folder.
setup() {
  local dir=$1
  mkdir -p "$dir/run" "$dir/windows"
  printf 'Crash-1\n' > "$dir/pw"
  "$bin/brivane" init "$dir/net" --server FS1 --password-file "$dir/pw" >/dev/null
  export BRIVANE_WORKSTATION="$dir/workstation.ini" VELMORAN_WINDIR="$dir/windows"
}

prepare() {
  local dir=$1
  "$bin/brivane" login FS1 SUPERVISOR --password-file "$dir/pw" >/dev/null
  "$bin/velmoran" group new STAFFGRP >/dev/null
  local sys
  sys=$("$bin/brivane" volumes "$dir/net" | awk -F'\t' '$2 == "SYS" {print $3}')
  mkdir -p "$sys/USERS"
  cd "$dir/run"
  printf 'MAP H:=SYS:USERS\r\n' > LOGIN.SCR
  "$bin/velmoran" template new STAFF.TMP >/dev/null
  "$bin/velmoran" template set STAFF.TMP STAFF fgroups=1 numGroups=1 group[0]=STAFFGRP \
    fdirHome=1 dirHome=SYS:USERS fdirLogin=1 dirLogin=LOGIN.SCR fvolumes=1 numVolumes=1 \
    volName[0]=SYS volLimit[0]=4096 >/dev/null
  people > people.txt
}

run_adding() { "$bin/velmoran" run "a1 0 people.txt 0 0 0 STAFF.TMP 1203712 -1"; }

accounts() { "$bin/brivane" users "$1/net" | awk -F'\t' '$1 != "SUPERVISOR" {print $1}'; }

# Right after a crash: every account is in CREATED.RPT or the journal.
check_listed() {
  local dir=$1 label=$2 user
  for user in $(accounts "$dir"); do
    grep -q "^$user " CREATED.RPT 2>/dev/null && continue
    grep -q "^P	$user	" ADDING.JNL 2>/dev/null && continue
    fail "$label: $user is listed nowhere"
  done
}

# After the rerun: every account once in CREATED.RPT, logging in with its password there;
# nobody twice.
check_whole() {
  local dir=$1 label=$2 user password count
  [ -z "$("$bin/brivane" users "$dir/net" | awk -F'\t' '$1 != "SUPERVISOR" {print $3}' | sort | uniq -d)" ] ||
    fail "$label: a person has two accounts"
  for user in $(accounts "$dir"); do
    count=$(grep -c "^$user " CREATED.RPT || true)
    [ "$count" = 1 ] || fail "$label: $user is in CREATED.RPT $count times"
    password=$(awk -F'\t' -v u="$user" '{n=$1; sub(/ +$/, "", n)} n == u {p=$6; sub(/ +$/, "", p); print p}' CREATED.RPT)
    [ -n "$password" ] || fail "$label: $user has no password in CREATED.RPT"
    BRIVANE_WORKSTATION="$dir/check.ini" BRIVANE_PASSWORD="$password" \
      "$bin/brivane" login FS1 "$user" >/dev/null 2>&1 || fail "$label: $user does not accept its password"
  done
  [ "$(accounts "$dir" | wc -l)" = 10 ] || fail "$label: $(accounts "$dir" | wc -l) accounts for 10 people"
  [ ! -e ADDING.JNL ] || fail "$label: a finished run left its journal"
}

# --- In-process: the run killed -----------------------------------------------------
# A run of the 10 people carries out about 290 requests (fewer as requests are saved: a
# run that ends before its kill point must then be whole by itself).
for kill_at in 3 17 29 44 58 87 121 163 204 228 251 275; do
  dir="$work/p$kill_at"
  setup "$dir"
  export BRIVANE_NET="dir:$dir/net"
  prepare "$dir"
  status=0
  BRIVANE_KILL_AFTER_REQUESTS=$kill_at run_adding > crash.out 2>&1 || status=$?
  [ "$status" = 137 ] || [ "$status" = 0 ] ||
    fail "run killed at $kill_at ended with $status: $(cat crash.out)"
  check_listed "$dir" "killed at request $kill_at"
  if [ "$status" = 137 ]; then
    # A rerun that lists what the killed run left reports that in the error log: status 3.
  run_adding > rerun.out 2>&1 || [ $? = 3 ] || fail "rerun after $kill_at: $(cat rerun.out)"
  fi
  check_whole "$dir" "rerun after request $kill_at"
  cd "$work"
done

# --- Through the daemon: the daemon killed ----------------------------------------------
start_daemon() {
  local dir=$1
  : > "$dir/serve.out"
  "$bin/brivane" serve "$dir/net" --listen 127.0.0.1:0 > "$dir/serve.out" 2>&1 &
  daemon=$!
  for _ in $(seq 100); do grep -q '^listening on' "$dir/serve.out" 2>/dev/null && break; sleep 0.05; done
  port=$(sed -n 's/^listening on 127.0.0.1:\([0-9]*\)$/\1/p' "$dir/serve.out")
  [ -n "$port" ] || fail "no port: $(cat "$dir/serve.out")"
  export BRIVANE_NET="tcp:127.0.0.1:$port"
}

for kill_at in 40 97 150 215; do
  dir="$work/d$kill_at"
  setup "$dir"
  start_daemon "$dir"
  prepare "$dir"
  kill "$daemon"; wait "$daemon" || true
  # The daemon counts its own requests: the preparation's are behind it.
  BRIVANE_KILL_AFTER_REQUESTS=$kill_at start_daemon "$dir"
  "$bin/brivane" login FS1 SUPERVISOR --password-file "$dir/pw" >/dev/null
  status=0
  run_adding > crash.out 2>&1 || status=$?
  wait "$daemon" 2>/dev/null || true
  daemon=
  [ "$status" = 1 ] || fail "daemon killed at $kill_at: the run ended with $status: $(cat crash.out)"
  grep -q 'The server cannot be reached: the run stopped' crash.out ||
    fail "daemon killed at $kill_at: no message: $(cat crash.out)"
  grep -q 'The server cannot be reached' ERRORLOG.RPT || fail "daemon killed at $kill_at: not in the error log"
  check_listed "$dir" "daemon killed at request $kill_at"
  start_daemon "$dir"
  "$bin/brivane" login FS1 SUPERVISOR --password-file "$dir/pw" >/dev/null
  run_adding > rerun.out 2>&1 || [ $? = 3 ] || fail "rerun after daemon kill $kill_at: $(cat rerun.out)"
  check_whole "$dir" "rerun after daemon kill at $kill_at"
  kill "$daemon"; wait "$daemon" 2>/dev/null || true
  daemon=
  cd "$work"
done
# --- Two real runs of the same list at once, through the daemon ---------------------
dir="$work/twice"
setup "$dir"
start_daemon "$dir"
prepare "$dir"
for i in $(seq 1 3000); do printf 'Person%04d\tAl\t\tSTAFF\n' "$i"; done > many.txt
mkdir -p "$dir/second"
cp STAFF.TMP LOGIN.SCR many.txt "$dir/second/"
"$bin/velmoran" run "a1 0 many.txt 0 0 0 STAFF.TMP 1203712 -1" > first.out 2>&1 &
first=$!
for _ in $(seq 400); do [ "$( (wc -l < CREATED.RPT) 2>/dev/null || echo 0)" -gt 3 ] && break; sleep 0.05; done
status=0
(cd "$dir/second" && "$bin/velmoran" run "a1 0 many.txt 0 0 0 STAFF.TMP 1203712 -1") > second.out 2>&1 ||
  status=$?
kill -INT "$first" 2>/dev/null || true
wait "$first" || true
[ "$status" = 1 ] || fail "a second real run ended with $status: $(cat second.out)"
grep -q 'Another adding run holds the server' second.out || fail "no refusal: $(cat second.out)"
[ ! -e "$dir/second/CREATED.RPT" ] || fail "the refused run wrote CREATED.RPT"
[ -z "$("$bin/brivane" users "$dir/net" | awk -F'\t' '{print $3}' | sort | uniq -d)" ] ||
  fail "a person has two accounts"
kill "$daemon"; wait "$daemon" 2>/dev/null || true
daemon=
cd "$work"
echo "crash program test: ok"
