# shellcheck shell=bash
# shellcheck disable=SC2154  # bin is the sourcing script's
# The set-up the Wine test scripts share: the skip rules, a scratch folder with its cleanup
# trap, a network folder served by `brivane serve` on a free loopback port with a kept
# SUPERVISOR login, a native resident shell, an X server of the test's own (Xvfb) and its
# Wine prefix, and the window helpers of the tests that type keys.
# Sourced by a script that set `bin` (the native programs' folder). The state lives in the
# script's globals: work (the scratch folder), daemon, xserver, winpid (process ids the
# cleanup ends; a script sets `winpid` to the Windows program it starts), port, shell (the
# resident shell of wte_shell).
# A script may define wte_before_cleanup to run first in the cleanup (e.g. to wait for
# processes that end by themselves).

work='' daemon='' xserver='' winpid='' port='' shell=''
wte_own_prefix=0

# Waits up to $2 tenths of a second for the command $1 to succeed.
waitfor() { for _ in $(seq "$2"); do eval "$1" && return 0; sleep 0.1; done; return 1; }

# The folder $1 as the Windows programs name it (the prefix's drive Z:).
winpath() { echo "Z:$1" | tr / '\\'; }

# Exits 77 (skipped) unless the file $1 is there and every tool after it is on PATH.
wte_require() {
  [ -f "$1" ] || { echo "SKIP: no $1"; exit 77; }
  shift
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "SKIP: no $tool"; exit 77; }
  done
}

# Makes the scratch folder (mktemp template $1, optional) and sets the cleanup trap.
# shellcheck disable=SC2120  # the argument is optional
wte_workdir() {
  if [ -n "${1:-}" ]; then work=$(mktemp -d "$1"); else work=$(mktemp -d); fi
  trap wte_cleanup EXIT
}

# Ends what the test started, in order: its Windows program, the Wine of its own prefix,
# the daemon, the X server; then removes the scratch folder.
wte_cleanup() {
  if declare -F wte_before_cleanup >/dev/null; then wte_before_cleanup || true; fi
  if [ -n "$winpid" ]; then kill "$winpid" 2>/dev/null || true; fi
  if [ "$wte_own_prefix" = 1 ]; then wineserver -k 2>/dev/null || true; fi
  if [ -n "$daemon" ]; then kill -TERM "$daemon" 2>/dev/null || true; wait "$daemon" 2>/dev/null || true; fi
  if [ -n "$xserver" ]; then kill "$xserver" 2>/dev/null || true; fi
  if [ -n "$work" ]; then rm -rf "$work"; fi
}

# Writes the SUPERVISOR password $1 to $work/pw and makes the network folder $2 with the
# server FS1 (further arguments go to `brivane init`).
wte_network() {
  printf '%s\n' "$1" > "$work/pw"
  local net=$2
  shift 2
  "$bin/brivane" init "$net" --server FS1 "$@" --password-file "$work/pw" >/dev/null
}

# Serves the network folder $1 on a free loopback port (further arguments go to
# `brivane serve`, e.g. --print-pace 2): sets daemon and port. Fails with the daemon's
# output when it does not listen within five seconds.
wte_serve() {
  "$bin/brivane" serve "$1" --listen 127.0.0.1:0 "${@:2}" > "$work/serve.out" 2>&1 &
  daemon=$!
  waitfor "grep -q '^listening on' '$work/serve.out' 2>/dev/null" 50 || true
  port=$(sed -n 's/^listening on 127.0.0.1:\([0-9]*\)$/\1/p' "$work/serve.out")
  if [ -z "$port" ]; then
    echo "the daemon did not start: $(cat "$work/serve.out")" >&2
    return 1
  fi
}

# Points the programs at the daemon with the workstation file $1 (default
# $work/workstation.ini) and keeps a SUPERVISOR login there.
# shellcheck disable=SC2120  # the argument is optional
wte_login() {
  export BRIVANE_NET="tcp:127.0.0.1:$port" BRIVANE_WORKSTATION="${1:-$work/workstation.ini}"
  "$bin/brivane" login FS1 SUPERVISOR --password-file "$work/pw" >/dev/null
}

# Starts a native resident shell (bvshell) for the workstation folder $1 (made when
# missing) over the network folder $2, with the environment the script exported: sets
# shell. Fails with the shell's output when it does not answer within ten seconds.
wte_shell() {
  mkdir -p "$1"
  BRIVANE_NET_FOLDER="$2" "$bin/bvshell" "$1" > "$work/shell.out" 2>&1 &
  shell=$!
  waitfor "[ -f '$1/SHELL.PORT' ]" 100 && return 0
  echo "the shell did not start: $(cat "$work/shell.out")" >&2
  return 1
}

# Waits up to 30 seconds for the shell of wte_shell to end by itself (it ends once idle,
# removing the drives it made); one that does not is ended.
wte_end_shell() {
  [ -n "$shell" ] || return 0
  waitfor "! kill -0 $shell 2>/dev/null" 300 ||
    { echo "the resident shell did not end" >&2; kill -TERM "$shell" 2>/dev/null || true; }
  wait "$shell" 2>/dev/null || true
}

# Starts an X server of the test's own and sets DISPLAY to it.
wte_xvfb() {
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3> "$work/display" 2>/dev/null &
  xserver=$!
  waitfor "[ -s '$work/display' ]" 50 || { echo "no X server" >&2; return 1; }
  DISPLAY=":$(head -1 "$work/display")"
  export DISPLAY
}

# Makes the test's own Wine prefix ($WINEPREFIX) when it is missing; the cleanup ends its
# Wine. With $1 = fonts, the fixed-pitch "Courier" gets a stand-in Wine has, so the report
# viewer's columns line up.
# shellcheck disable=SC2120  # the argument is optional
wte_prefix() {
  wte_own_prefix=1
  [ -d "$WINEPREFIX" ] || wineboot -i >/dev/null 2>&1 || true
  if [ "${1:-}" = fonts ]; then
    wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v Courier /d 'Liberation Mono' /f \
      >/dev/null 2>&1 || true
  fi
}

# The caption $1 as a pattern that matches it and nothing else.
wte_exactly() { printf '^%s$' "$(printf '%s' "$1" | sed 's/[][\\.*?+()^$]/\\&/g')"; }
# The window captioned exactly $1, waited for ($2 tenths of a second, default 150) and given
# the keyboard: prints its id. Without one, the script's `fail` ends the test.
wte_window() {
  local w
  waitfor "xdotool search --name '$(wte_exactly "$1")' >/dev/null" "${2:-150}" ||
    fail "no window '$1'"
  w=$(xdotool search --name "$(wte_exactly "$1")" | head -1)
  xdotool windowfocus --sync "$w" 2>/dev/null || true
  sleep 0.3
  echo "$w"
}
# Waits ($2 tenths of a second, default 150) until no window is captioned exactly $1;
# else the script's `fail` ends the test.
wte_gone() {
  waitfor "! xdotool search --name '$(wte_exactly "$1")' >/dev/null" "${2:-150}" ||
    fail "'$1' stayed open"
}
