#!/usr/bin/env bash
# The host program NETHOST.EXE as Windows' File Manager, spooler and Print Manager, under
# Wine against a daemon whose print server prints each job after a pace, with a native
# resident shell (bvshell, which makes a connected drive a drive of the Wine prefix), on an
# X server of the test's own, driven by real key events (xdotool). One scenario per run:
#   drive    CONNECT G: to FS2/SYS:SHARED; a second Windows program (cmd) reads a file of
#            the server's volume through G:\; DISCONNECT and G: is gone.
#   bvshell  the same with J: when the workstation's resident shell is the Windows one
#            (BVSHELL.EXE, started by the first program), which asks Wine's mount manager
#            for the drive; the drive goes when that shell ends.
#   print    LPT1 captured to FS2/LASER (CONNECT); a file printed to LPT1 through the
#            spooler appears in the queue window, lands in the printer's output folder
#            byte for byte and leaves the queue (and the window).
#   hold     in the queue window: a waiting job held and released; a job being printed
#            cannot be held: the window's box tells string 215; the scripted HOLD gives 2
#            and the same text; COPIES and CANCEL of a waiting job.
#   restore  a permanent connection of WIN.INI (H:) to a server not attached: the host
#            window restores it when it opens, RESTORE shows the entry, ATTACHME is
#            answered with user and password, and H: comes back as a drive of the prefix.
# The emulated workstation keeps no printer setup or reset strings for a port under Wine
# (the shell's capture flags take only the options part), so the printed file is the
# document alone; the strings around it are checked natively (SpoolerOnServer).
# Usage: callers_fixture.sh SCENARIO NATIVE_BIN_DIR WINE_RUN WINDOWS_BIN_DIR WINE_PREFIX
# The Wine prefix is the scenarios' own (made when missing), one scenario at a time: Wine
# keeps one foreground window per prefix, and keys typed for one test must not go to the
# windows of another.
# Exits 77 (skipped) when a Windows program, Wine, Xvfb or xdotool is missing.
set -euo pipefail
scenario=$1 bin=$2 wine_run=$3 winbin=$(cd "$4" && pwd)
mkdir -p "$(dirname "$5")"
WINEPREFIX=$(cd "$(dirname "$5")" && pwd)/$(basename "$5")
export WINEPREFIX WINEDEBUG="${WINEDEBUG:--all}"
# shellcheck source=scripts/lib/wine_test_env.sh
. "$(dirname "$0")/../../../scripts/lib/wine_test_env.sh"
wte_require "$winbin/NETHOST.EXE" wine Xvfb xdotool
wte_require "$winbin/WINTEXT.EXE"
wte_require "$winbin/driver_wine_test.exe"
wte_workdir
programs=()
case $scenario in
  drive) letter=g ;;
  bvshell) letter=j ;;
  restore) letter=h ;;
  *) letter='' ;;
esac
link=${letter:+$WINEPREFIX/dosdevices/$letter:}
wte_before_cleanup() {
  local p
  for p in "${programs[@]}"; do kill "$p" 2>/dev/null || true; done
  if [ -n "$shell" ]; then kill -TERM "$shell" 2>/dev/null || true; wait "$shell" 2>/dev/null || true; fi
  # A drive of this test left behind (a failed run) goes too; any other stays.
  if [ -n "$link" ] && [ -L "$link" ] && [[ "$(readlink "$link")" == "$work"/* ]]; then rm -f "$link"; fi
}
fail() {
  echo "FAIL: $*" >&2
  [ -z "${DISPLAY:-}" ] || import -window root "${VELM_SHOTS:-$work}/failure.png" 2>/dev/null || true
  exit 1
}
nethost() { "$wine_run" "$winbin/NETHOST.EXE" "$@" 2>/dev/null | tr -d '\r'; }
probe() { "$wine_run" "$winbin/WINTEXT.EXE" "$@" 2>/dev/null | tr -d '\r'; }
# The window captioned exactly $1, waited for up to $2 tenths of a second.
window() {
  waitfor "xdotool search --name '^$1\$' >/dev/null" "${2:-150}" || return 1
  xdotool search --name "^$1\$" | head -1
}
# A click into window $1 at $2,$3 gives it the keyboard (there is no window manager).
clickin() { xdotool mousemove --window "$1" "$2" "$3" click 1; sleep 0.3; }
keys() { xdotool key --delay 200 "$@"; }
expect() {  # $1 what, $2 got, $3 wanted
  [ "$2" = "$3" ] || fail "$1: got '$2', wanted '$3'"
  echo "ok   $1"
}

wte_prefix
# A new prefix finishes its first start before the programs of the test start.
wineserver -w 2>/dev/null || true
if [ -n "$link" ] && { [ -e "$link" ] || [ -L "$link" ]; }; then
  fail "the prefix has a $letter: drive already"
fi

# FS1 (the workstation's preferred server) and FS2 with the queue LASER and a file on SYS.
wte_network 'Wine-Secret' "$work/net"
"$bin/brivane" init "$work/net" --server FS2 --queue LASER --password-file "$work/pw" >/dev/null
mkdir -p "$work/net/FS2/volumes/SYS/SHARED"
printf 'written on the server\r\n' > "$work/net/FS2/volumes/SYS/SHARED/FILE.TXT"
pace=3
[ "$scenario" = hold ] && pace=60   # the first job stays "being printed" all along
wte_serve "$work/net" --print-pace "$pace" || fail "no daemon"
mkdir -p "$work/ws" "$work/win"
windir=$(winpath "$work/win")
export BRIVANE_NET="tcp:127.0.0.1:$port" BRIVANE_SERVER=FS1 BRIVANE_SHELL="$work/ws" \
  BRIVANE_SHELL_IDLE=120 BRIVANE_WORKSTATION="$work/no-settings.ini" \
  BRIVANE_WINDIR="$windir"
if [ "$scenario" = bvshell ]; then
  # The first Windows program starts BVSHELL.EXE, which finds the data folder here.
  export BRIVANE_NET_FOLDER="$work/net" BRIVANE_SHELL_IDLE=4
else
  wte_shell "$work/ws" "$work/net" || fail "no resident shell"
fi
wte_xvfb || fail "no X server"
# The driver's start-up asks nothing (SYSTEM.INI as it wants it); the queue window is
# told every second.
printf '[386Enh]\r\nFileSysChange=off\r\n' > "$work/win/SYSTEM.INI"
printf '[MSW30-PrtQ]\r\nUpdateSeconds=1\r\n[Options]\r\nRestoreDisplayTimeout=1\r\n' > "$work/win/Brivane.INI"

login() {
  "$wine_run" "$winbin/driver_wine_test.exe" attachonly FS2 SUPERVISOR Wine-Secret > "$work/attach.out" 2>&1 ||
    fail "attach FS2: $(cat "$work/attach.out")"
}
queueJobs() { "$bin/brivane" jobs "$work/net" LASER --server FS2; }
# The state of job $1 on the server (waiting, held, open, printing), empty when gone.
jobState() { queueJobs | awk -F'\t' -v j="$1" '$2 == j {print $4}'; }
# The queue window of LPT1, opened in the background: its X window in `queue`.
queueWindow() {
  "$wine_run" "$winbin/NETHOST.EXE" call QUEUEWINDOW LPT1 > "$work/queuewindow.out" 2>&1 &
  programs+=($!)
  queue=$(window 'Print Manager - LPT1' 300) || fail "no queue window: $(cat "$work/queuewindow.out")"
}
listed() { probe 'Print Manager - LPT1' items:200; }
# Waits until the queue window lists the line $1 (a grep pattern); false after 15 s.
waitListed() { waitfor "listed | grep -q -- '$1'" 150; }
printJob() {  # $1 file, $2 title, $3 copies[, $4 printer (LPT1)]: the job number
  local out
  out=$(nethost call PRINT "$(winpath "$1")" "${4:-LPT1}" "$2" "$3")
  [[ "$out" =~ ^PRINT\ 0\ ([0-9]+)\ LASER$ ]] || fail "PRINT $2: $out"
  echo "${BASH_REMATCH[1]}"
}

case $scenario in
drive|bvshell)
  d=${letter^^}:
  login
  expect "CONNECT $d to FS2/SYS:SHARED" "$(nethost call CONNECT FS2/SYS:SHARED "$d")" "WNETADDCONNECTION 0"
  [ -L "$link" ] || fail "$d is not a drive of the prefix"
  [ "$(readlink "$link")" = "$work/net/FS2/volumes/SYS/SHARED" ] || fail "$d leads to $(readlink "$link")"
  out=$("$wine_run" cmd /c type "$d\\FILE.TXT" 2>/dev/null | tr -d '\r')
  expect "a second program reads $d\\FILE.TXT" "$out" "written on the server"
  expect "CONNECTION $d" "$(nethost call CONNECTION "$d")" "WNETGETCONNECTION 0 FS2/SYS:"
  expect "DISCONNECT $d" "$(nethost call DISCONNECT "$d")" "WNETCANCELCONNECTION 0"
  if [ -e "$link" ] || [ -L "$link" ]; then fail "$d is still a drive of the prefix"; fi
  echo "ok   $d is gone from the prefix"
  out=$(nethost call CONNECTION "$d")
  [[ "$out" == "WNETGETCONNECTION 48"* ]] || fail "CONNECTION $d after DISCONNECT: $out"
  echo "ok   CONNECTION $d gives 48"
  # A folder outside the volume is never a drive; a drive the prefix has is refused.
  ln -s /etc "$work/net/FS2/volumes/SYS/OUT"
  out=$(nethost call CONNECT FS2/SYS:OUT "$d")
  [[ "$out" == "WNETADDCONNECTION 50"* ]] || fail "CONNECT to a link out of the volume: $out"
  if [ -e "$link" ] || [ -L "$link" ]; then fail "$d leads out of the volume"; fi
  out=$(nethost call CONNECT FS2/SYS:SHARED C:)
  [[ "$out" == "WNETADDCONNECTION 50"* ]] || fail "CONNECT C:: $out"
  [ "$(readlink "$WINEPREFIX/dosdevices/c:")" = ../drive_c ] || fail "C: was changed"
  echo "ok   no drive out of the volume, the prefix's C: kept"
  if [ "$scenario" = bvshell ]; then
    # A drive the Windows shell made goes with it when it ends.
    expect "CONNECT $d again" "$(nethost call CONNECT FS2/SYS:SHARED "$d")" "WNETADDCONNECTION 0"
    [ -L "$link" ] || fail "$d is not a drive of the prefix again"
    waitfor "[ ! -f '$work/ws/SHELL.PORT' ]" 300 || fail "BVSHELL.EXE did not end"
    waitfor "[ ! -L '$link' ]" 50 || fail "$d stayed after the shell ended"
    echo "ok   the shell's end removed $d"
  fi
  ;;

print)
  login
  expect "CONNECT LPT1 to FS2/LASER" "$(nethost call CONNECT FS2/LASER LPT1)" "WNETADDCONNECTION 0"
  queueWindow
  # Every byte value, several pieces long.
  python3 -c 'import sys; sys.stdout.buffer.write(bytes(range(256)) * 40 + b"last page\r\n\f")' > "$work/report.bin"
  size=$(stat -c %s "$work/report.bin")
  # Print > Print File... in the host's window: file, printer, title, copies.
  "$wine_run" "$winbin/NETHOST.EXE" > "$work/host.out" 2>&1 &
  programs+=($!)
  host=$(window 'Network Host' 300) || fail "no host window: $(cat "$work/host.out")"
  clickin "$host" 100 100
  keys alt+p p
  dialog=$(window 'Print File') || fail "no Print File dialog"
  clickin "$dialog" 10 10
  xdotool type --delay 40 "$(winpath "$work/report.bin")"
  keys Tab
  xdotool type --delay 40 LPT1
  keys Tab
  xdotool type --delay 40 REPORT
  keys Tab
  xdotool type --delay 40 2
  keys Return
  window Spooler >/dev/null || fail "no answer of the spooler"
  told=$(probe Spooler 65535)
  [[ "$told" =~ ^REPORT\ is\ job\ ([0-9]+)\ in\ the\ queue\ LASER\.$ ]] || fail "Print File: $told"
  job=${BASH_REMATCH[1]}
  echo "ok   Print File: $told"
  waitListed "^$job	REPORT	SUPERVISOR	\(Waiting\|Printing\)	$size	2\$" ||
    fail "the queue window does not list job $job: $(listed)"
  echo "ok   the queue window lists job $job"
  waitfor "grep -q '^printed FS2/LASER job $job to ' '$work/serve.out'" 300 ||
    fail "job $job was not printed: $(cat "$work/serve.out")"
  output=$(sed -n "s/^printed FS2\/LASER job $job to //p" "$work/serve.out")
  cmp "$work/report.bin" "$output" || fail "the printed file differs from the document"
  echo "ok   printed byte for byte: $output"
  [ -z "$(jobState "$job")" ] || fail "job $job is still in the queue: $(queueJobs)"
  waitfor "[ -z \"\$(listed)\" ]" 150 || fail "the queue window still lists: $(listed)"
  echo "ok   the job left the queue and the window"
  # The spooler's scripted form, on the queue's name.
  job=$(printJob "$work/report.bin" AGAIN 1 FS2/LASER)
  waitfor "grep -q '^printed FS2/LASER job $job to ' '$work/serve.out'" 300 ||
    fail "job $job was not printed: $(cat "$work/serve.out")"
  cmp "$work/report.bin" "$(sed -n "s/^printed FS2\/LASER job $job to //p" "$work/serve.out")" ||
    fail "the printed file of PRINT FILE FS2/LASER differs"
  echo "ok   PRINT FILE FS2/LASER printed byte for byte"
  ;;

hold)
  login
  expect "CONNECT LPT1 to FS2/LASER" "$(nethost call CONNECT FS2/LASER LPT1)" "WNETADDCONNECTION 0"
  printf 'first document\r\n' > "$work/first.txt"
  printf 'second document\r\n' > "$work/second.txt"
  first=$(printJob "$work/first.txt" FIRST 1)
  waitfor "[ \"\$(jobState $first)\" = printing ]" 200 || fail "job $first is not being printed: $(queueJobs)"
  second=$(printJob "$work/second.txt" SECOND 1)
  [ "$(jobState "$second")" = waiting ] || fail "job $second does not wait: $(queueJobs)"
  queueWindow
  waitListed "^$second	SECOND	.*	Waiting	" || fail "the window does not list job $second: $(listed)"
  waitListed "^$first	FIRST	.*	Printing	" || fail "the window does not show job $first printing: $(listed)"
  echo "ok   the window lists a job being printed and a waiting one"

  # The waiting job: Hold, then Release, from the window's buttons by their keys.
  clickin "$queue" 60 40
  keys Home Down alt+h
  waitListed "^$second	SECOND	.*	Held	" || fail "Hold: $(listed)"
  [ "$(jobState "$second")" = held ] || fail "Hold: the server has $(jobState "$second")"
  echo "ok   Hold: job $second is held"
  keys alt+r
  waitListed "^$second	SECOND	.*	Waiting	" || fail "Release: $(listed)"
  [ "$(jobState "$second")" = waiting ] || fail "Release: the server has $(jobState "$second")"
  echo "ok   Release: job $second waits again"

  # The job being printed cannot be held: the window says why, in the driver's words.
  clickin "$queue" 60 40
  keys Home alt+h
  box=$(window 'Print Manager' 100) || fail "no box for Hold of a job being printed"
  text=$'You cannot pause a print job while it is printing;\nYou can delete it and resubmit it to the printer later.'
  expect "Hold of a job being printed: the box tells string 215" "$(probe 'Print Manager' 65535)" "$text"
  clickin "$box" 20 20
  keys Return
  waitfor "! xdotool search --name '^Print Manager\$' >/dev/null" 50 || fail "the box stayed"
  [ "$(jobState "$first")" = printing ] || fail "job $first: $(jobState "$first")"
  expect "HOLD of a job being printed" "$(nethost call HOLD FS2/LASER "$first")" \
    "WNETHOLDJOB 2 You cannot pause a print job while it is printing;\\nYou can delete it and resubmit it to the printer later."
  expect "COPIES of the waiting job" "$(nethost call COPIES FS2/LASER "$second" 4)" "WNETSETJOBCOPIES 0"
  waitListed "^$second	SECOND	SUPERVISOR	Waiting	[0-9]*	4\$" || fail "COPIES: $(listed)"
  echo "ok   the window shows 4 copies"
  expect "CANCEL of the waiting job" "$(nethost call CANCEL FS2/LASER "$second")" "WNETCANCELJOB 0"
  [ -z "$(jobState "$second")" ] || fail "CANCEL: job $second is still there: $(queueJobs)"
  waitfor "! listed | grep -q '^$second	'" 150 || fail "the window still lists job $second: $(listed)"
  echo "ok   the cancelled job left the queue and the window"
  ;;

restore)
  printf '[windows]\r\nload=\r\n[Network]\r\nH:=FS2/SYS:SHARED\r\n' > "$work/win/WIN.INI"
  "$wine_run" "$winbin/NETHOST.EXE" > "$work/host.out" 2>&1 &
  programs+=($!)
  attach=$(window 'Attach File Server' 600) || fail "no ATTACHME: $(cat "$work/host.out")"
  expect "ATTACHME asks for FS2" "$(probe 'Attach File Server' 132)" "FS2"
  expect "RESTORE shows the entry" "$(probe 'Restoring Network Connections' 361 207 | paste -sd' ')" \
    "H: FS2/SYS:SHARED"
  clickin "$attach" 20 20
  xdotool type --delay 60 SUPERVISOR
  keys Tab
  xdotool type --delay 60 Wine-Secret
  keys Return
  waitfor "[ -L '$link' ]" 150 || fail "H: did not come back: $(cat "$work/host.out")"
  echo "ok   H: is a drive of the prefix again: $(readlink "$link")"
  expect "CONNECTION H: from a second program" "$(nethost call CONNECTION H:)" "WNETGETCONNECTION 0 FS2/SYS:"
  # The listed value's connection is FS2/SYS: (up to its colon); SHARED is the directory
  # the restore changes to on it.
  out=$("$wine_run" cmd /c type 'H:\SHARED\FILE.TXT' 2>/dev/null | tr -d '\r')
  expect "a second program reads H:\\SHARED\\FILE.TXT" "$out" "written on the server"
  expect "the login of ATTACHME" "$(nethost call WNETGETUSER)" "WNETGETUSER 0 SUPERVISOR"
  expect "DISCONNECT H:" "$(nethost call DISCONNECT H:)" "WNETCANCELCONNECTION 0"
  ;;

*)
  echo "usage: callers_fixture.sh drive|bvshell|print|hold|restore NATIVE_BIN_DIR WINE_RUN WINDOWS_BIN_DIR WINE_PREFIX" >&2
  exit 2
  ;;
esac
echo "ok   $scenario"
