#!/usr/bin/env bash
# BRIVANE.DRV under Wine against a real daemon with two servers: refused without a shell,
# then loaded, attached, logged in and detached in each processor mode.
# The host program NETHOST.EXE (beside PROGRAM) answers scripted calls in each mode.
# Then, in each mode, one workstation with a resident shell (BVSHELL.EXE) shared by four
# programs in turn (three on the driver, one on BVCALLS.DLL): a server one attaches is
# seen by the next, and the shell ends when it has been idle.
# Usage: driver_fixture.sh NATIVE_BIN_DIR WINE_RUN PROGRAM
set -euo pipefail
bin=$1 wine_run=$2 program=$3
nethost=$(dirname "$program")/NETHOST.EXE
bvtest=$(dirname "$program")/bvcalls_wine_test.exe
# shellcheck source=scripts/lib/wine_test_env.sh
. "$(dirname "$0")/../../../scripts/lib/wine_test_env.sh"
wte_workdir
# The resident shells end by themselves once idle; wait for them before the folder goes.
waitShellsEnd() {
  for _ in $(seq 300); do
    ls "$work"/ws-*/SHELL.PORT >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  return 1
}
wte_before_cleanup() { waitShellsEnd || echo "a resident shell did not end" >&2; }
wte_network 'Wine-Secret' "$work/net"
"$bin/brivane" init "$work/net" --server FS2 --queue LASER --password-file "$work/pw" >/dev/null
wte_serve "$work/net"

echo "== no shell"
mkdir -p "$work/win-none"
env -u BRIVANE_NET BRIVANE_WINDIR="$(winpath "$work/win-none")" "$wine_run" "$program" noshell
# The warning is off now: the host program is refused without a dialog.
out=$(env -u BRIVANE_NET BRIVANE_WINDIR="$(winpath "$work/win-none")" "$wine_run" "$nethost" call WNETGETCAPS 1 | tr -d '\r' || true)
[ "$out" = "LOAD refused" ] || { echo "NETHOST without a shell: $out" >&2; exit 1; }

printf 'call WNETGETCAPS 1\nWNETGETCAPS 7\nWNETGETUSER\nWNETGETERRORTEXT 220\nWNETGETDIRECTORYTYPE C:\\\n' > "$work/script"

for mode in real standard enhanced; do
  echo "== $mode mode"
  mkdir -p "$work/win-$mode"
  BRIVANE_NET="tcp:127.0.0.1:$port" BRIVANE_SERVER=FS1 BRIVANE_MODE=$mode \
    BRIVANE_WINDIR="$(winpath "$work/win-$mode")" \
    "$wine_run" "$program" attach FS2 SUPERVISOR Wine-Secret
  out=$(BRIVANE_NET="tcp:127.0.0.1:$port" BRIVANE_SERVER=FS1 BRIVANE_MODE=$mode \
        BRIVANE_WINDIR="$(winpath "$work/win-$mode")" \
        "$wine_run" "$nethost" script "$(winpath "$work/script")" | tr -d '\r')
  want=$'WNETGETCAPS 0310\nWNETGETCAPS 3FF6\nWNETGETUSER 0 \nWNETGETERRORTEXT 0 Your account is disabled;\\nAsk your network supervisor to enable it.\nWNETGETDIRECTORYTYPE 0 0'
  [ "$out" = "$want" ] || { printf 'NETHOST script in %s mode:\n%s\n' "$mode" "$out" >&2; exit 1; }
  echo "ok   NETHOST script"
  mkdir -p "$work/winp-$mode"
  BRIVANE_NET="tcp:127.0.0.1:$port" BRIVANE_SERVER=FS1 BRIVANE_MODE=$mode \
    BRIVANE_WINDIR="$(winpath "$work/winp-$mode")" \
    "$wine_run" "$program" restore FS2 SUPERVISOR Wine-Secret
done

idle=8
for mode in real standard enhanced; do
  echo "== $mode mode, one resident shell for four programs"
  mkdir -p "$work/winr-$mode"
  run() {
    BRIVANE_NET="tcp:127.0.0.1:$port" BRIVANE_SERVER=FS1 BRIVANE_MODE=$mode \
      BRIVANE_SHELL="$work/ws-$mode" BRIVANE_SHELL_IDLE=$idle \
      BRIVANE_WORKSTATION="$work/no-settings.ini" BRIVANE_WINDIR="$(winpath "$work/winr-$mode")" \
      "$wine_run" "$@"
  }
  run "$program" attachonly FS2 SUPERVISOR Wine-Secret
  out=$(run "$nethost" call WNETGETUSER | tr -d '\r')
  [ "$out" = "WNETGETUSER 0 SUPERVISOR" ] || { printf 'NETHOST on the shared shell: %s\n' "$out" >&2; exit 1; }
  echo "ok   NETHOST sees the login of the first program"
  # The client library of the management program (BVCALLS.DLL) shares the same shell.
  run "$bvtest" primary FS2
  run "$program" detachseen FS2 SUPERVISOR
  # Nothing of the workstation stays running: its shell ends after the idle time.
  waitShellsEnd || { echo "the resident shell of $mode mode did not end" >&2; exit 1; }
  echo "ok   the shell ended when idle"
done
