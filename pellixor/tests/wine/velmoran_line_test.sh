#!/usr/bin/env bash
# PELLIXOR.EXE under Wine against the daemon, started with the command line VELMORAN
# builds ("PELLIXOR.EXE template created server drive" and two blanks, or "ON" for
# the status messages): the batch file runs through CMD.EXE in each account's home
# directory and the reports land in the current directory.
# Usage: velmoran_line_test.sh NATIVE_BIN_DIR WINDOWS_BIN_DIR
# Exits 77 (skipped) when the Windows program or Wine is not there.
set -euo pipefail
bin=$1
winbin=$2
if [ ! -x "$winbin/PELLIXOR.EXE" ] && [ ! -f "$winbin/PELLIXOR.EXE" ]; then
  echo "SKIP: no $winbin/PELLIXOR.EXE"; exit 77
fi
command -v wine >/dev/null || { echo "SKIP: no wine"; exit 77; }
export WINEPREFIX=${WINEPREFIX:-$(cd "$winbin/.." && pwd)/wineprefix} WINEDEBUG=-all
work=$(mktemp -d /tmp/pxwXXXXXX)
daemon=
cleanup() {
  [ -n "$daemon" ] && kill "$daemon" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
winpath() { printf 'Z:%s' "$1" | tr / '\\'; }

printf 'Secret-1\n' > "$work/pw"
"$bin/pellixor_make_network" "$work/net" "$work/pw"
"$bin/brivane" serve "$work/net" --listen 127.0.0.1:0 > "$work/serve.out" 2>&1 &
daemon=$!
for _ in $(seq 50); do grep -q '^listening on' "$work/serve.out" 2>/dev/null && break; sleep 0.1; done
port=$(sed -n 's/^listening on 127.0.0.1:\([0-9]*\)$/\1/p' "$work/serve.out")
[ -n "$port" ] || fail "no port: $(cat "$work/serve.out")"
export BRIVANE_NET="tcp:127.0.0.1:$port" BRIVANE_WORKSTATION="$work/workstation.ini"
"$bin/brivane" login FS1 SUPERVISOR --password-file "$work/pw" >/dev/null

mkdir "$work/run"
printf '@echo off\r\necho %%1 %%2> OUT.TXT\r\nexit /b 3\r\n' > "$work/run/NEW.BAT"
batch=$(winpath "$work/run/NEW.BAT")
# The template file: version mark, one record (STAFF, home base VOL1:HOME, batch file).
zeros12=$(printf '0~%.0s' $(seq 12))
fields="STAFF~$(printf '0~%.0s' $(seq 14))2~2~2~2~${zeros12}1~0~1~VOL1:HOME~~$batch~0~0~0~0~0~0~!"
printf '13~\n%s' "$fields" > "$work/run/STAFF.TMP"
{
  printf 'USERNAME       \tLAST NAME      \tFIRST          \tMIDDLE         \tDEPARTMENT     \tPASSWORD            \tSERVER NAME    \tEXTRA\r\n'
  printf -- '---------------\t---------------\t---------------\t---------------\t---------------\t--------------------\t---------------\t-----\r\n'
  printf 'JDOE           \tDOE            \tJOHN           \t               \tSTAFF          \tJDOE1234            \tFS1            \t\r\n'
  printf 'ABCDEFGHIJKL   \tLONG           \tNAME           \t               \tSTAFF          \tABCD1234            \tFS1            \t\r\n'
} > "$work/run/CREATED.RPT"

cd "$work/run"
wine "$winbin/PELLIXOR.EXE" STAFF.TMP CREATED.RPT FS1 S ON < /dev/null > "$work/screen.txt" 2>&1 \
  || fail "exit status $?: $(cat "$work/screen.txt")"

out=$(find "$work/net" -ipath '*/home/jdoe/out.txt' | head -1)
[ -n "$out" ] || fail "no OUT.TXT in JDOE's home: $(cat "$work/screen.txt"; cat PELLIXOR.RPT 2>/dev/null)"
grep -q '^JDOE [0-9A-F]* *'$'\r''\?$' "$out" || fail "JDOE's batch file got: $(cat "$out")"
out=$(find "$work/net" -ipath '*/home/abcdefgh/out.txt' | head -1)
[ -n "$out" ] || fail "no OUT.TXT in ABCDEFGH's home"
grep -q '^ABCDEFGHIJKL ' "$out" || fail "the long username was not passed whole: $(cat "$out")"
expected=$(printf '%s\r\r\n' "JDOE:" "Searching for matching template and loading data..." \
  "Running batch file..." "Mapping drive S to home directory." "Unmapping drive S." \
  "Batch file complete." "ABCDEFGHIJKL:" "Searching for matching template and loading data..." \
  "Running batch file..." "Mapping drive S to home directory." "Unmapping drive S." \
  "Batch file complete." | od -c)
[ "$(od -c < PELLIXOR.RPT)" = "$expected" ] || fail "PELLIXOR.RPT: $(od -c < PELLIXOR.RPT)"
[ ! -e ERRORLOG.RPT ] || fail "errors: $(cat ERRORLOG.RPT)"

# As VELMORAN starts it without status messages: the line ends in two blanks, so no
# fifth argument arrives.
rm -f "$out"
wine cmd /c "$(winpath "$winbin/PELLIXOR.EXE") STAFF.TMP CREATED.RPT FS1 S  " \
  < /dev/null > "$work/screen2.txt" 2>&1 || fail "exit status $?: $(cat "$work/screen2.txt")"
[ "$(od -c < PELLIXOR.RPT)" = "$(printf '%s\r\r\n' "JDOE:" "ABCDEFGHIJKL:" | od -c)" ] \
  || fail "PELLIXOR.RPT without status messages: $(od -c < PELLIXOR.RPT)"
[ -e "$out" ] || fail "the second run did not run the batch file"
echo ok
