#!/usr/bin/env bash
# The main job, end to end: builds the programs, makes a demonstration Brivane network
# and a template file when none exist, then adds the people of examples/people.txt to
# server FS1 with velmoran: a mock run first, then the real run, showing the reports
# CREATED.RPT and NOTCREAT.RPT and one created account as the server keeps it.
#
#   scripts/demo.sh            keeps an existing demonstration network (people already
#                              added are then reported as duplicates)
#   scripts/demo.sh --fresh    starts again with a new network
#
# Everything lives in $VELM_DEMO_DIR (default build/demo): the network folder, the
# workstation settings, VELMORAN.INI and the run's folder with its reports.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
fresh=0
[ "${1:-}" = "--fresh" ] && fresh=1

"$root/scripts/setup.sh"
NATIVE_ONLY=1 JOBS="${JOBS:-2}" BUILD_DIR="$root/build" "$root/scripts/build.sh" >/dev/null
bin="$root/build/bin"

demo="${VELM_DEMO_DIR:-$root/build/demo}"
[ "$fresh" = 1 ] && rm -rf "$demo"
mkdir -p "$demo" && chmod 700 "$demo"
export BRIVANE_NET="dir:$demo/net"
export BRIVANE_WORKSTATION="$demo/workstation.ini"
export VELMORAN_WINDIR="$demo/windows"
work="$demo/work"
mkdir -p "$work"

step() { printf '\n==> %s\n' "$*"; }

if [ ! -d "$demo/net" ]; then
  step "A demonstration network: server FS1 with volumes SYS and VOL1"
  # SUPERVISOR's password is made here and kept for the owner only; nothing is built in.
  (umask 077 && head -c 18 /dev/urandom | base64 | tr -d '/+=' > "$demo/supervisor.pw")
  "$bin/brivane" init "$demo/net" --server FS1 --volume VOL1 --password-file "$demo/supervisor.pw"
  "$bin/brivane" login FS1 SUPERVISOR --password-file "$demo/supervisor.pw"
  # The groups the templates name, and the folder the home directories go under
  # (the network's volumes are host folders).
  "$bin/velmoran" group new STAFFGRP STUDENTS
  sys=$("$bin/brivane" volumes "$demo/net" | awk -F'\t' '$2 == "SYS" {print $3; exit}')
  mkdir -p "${sys:-$demo/net/FS1/SYS}/USERS"
fi

cd "$work"
if [ ! -f STAFF.TMP ]; then
  step "A template file with three templates: STAFF, STUDENT, FACULTY"
  cp "$root/examples/LOGIN.SCR" LOGIN.SCR
  v="$bin/velmoran"
  "$v" template new STAFF.TMP
  "$v" template set STAFF.TMP STAFF fgroups=1 numGroups=2 group[0]=STAFFGRP group[1]=EVERYONE \
      fdirHome=1 dirHome=SYS:USERS fdirLogin=1 dirLogin=LOGIN.SCR \
      fminPwLength=1 freqPw=1 minPwLength=8 fmaxConnect=1 maxConnect=2 \
      fvolumes=1 numVolumes=1 volName[0]=SYS volLimit[0]=51200
  "$v" template set STAFF.TMP STUDENT fgroups=1 numGroups=2 group[0]=STUDENTS group[1]=EVERYONE \
      fdirHome=1 dirHome=SYS:USERS fdirLogin=1 dirLogin=LOGIN.SCR \
      facctExpiryDate=1 acctExpiryDate[0]=6 acctExpiryDate[1]=30 acctExpiryDate[2]=127 \
      fminPwLength=1 freqPw=1 minPwLength=6 \
      fvolumes=1 numVolumes=1 volName[0]=SYS volLimit[0]=10240
  "$v" template set STAFF.TMP FACULTY fgroups=1 numGroups=2 group[0]=STAFFGRP group[1]=EVERYONE \
      fdirHome=1 dirHome=SYS:USERS fdirLogin=1 dirLogin=LOGIN.SCR \
      fminPwLength=1 freqPw=1 minPwLength=8 funiqPw=1
  "$v" template list STAFF.TMP
fi
cp "$root/examples/people.txt" people.txt

# "a1" words: exists(0 leave existing accounts) list accounts(0 generated usernames)
# password(0 algorithm) mock(1/0) templates algorithm delimiter(-1 TABs)
step "Mock run: what would be created (the server is not changed)"
"$bin/velmoran" run "a1 0 people.txt 0 0 1 STAFF.TMP 1203712 -1" || true
printf '\nCREATED.RPT (mock):\n'; cut -f1-5 CREATED.RPT

step "Real run: the accounts are created on FS1"
"$bin/velmoran" run "a1 0 people.txt 0 0 0 STAFF.TMP 1203712 -1" || true

step "CREATED.RPT ($work/CREATED.RPT, passwords included: readable by you only)"
cat CREATED.RPT
step "NOTCREAT.RPT"
cat NOTCREAT.RPT
if [ -s ERRORLOG.RPT ]; then step "ERRORLOG.RPT"; cat ERRORLOG.RPT; fi

first=$(awk -F'\t' 'NR == 3 {sub(/ +$/, "", $1); print $1}' CREATED.RPT)
if [ -n "$first" ]; then
  step "Account $first as server FS1 keeps it"
  "$bin/brivane" show "$demo/net" "$first"
fi
printf '\nThe network, workstation and reports are in %s (scripts/demo.sh --fresh starts again).\n' "$demo"
