#!/usr/bin/env bash
# brivane serve and brivane login as an administrator uses them: a network folder, the
# daemon on a free loopback port, a kept login (no password anywhere in the settings),
# a client that outlives the daemon, and a clean stop on SIGTERM.
# Usage: serve_login_test.sh BIN_DIR
set -euo pipefail
bin=$1
work=$(mktemp -d)
daemon=
cleanup() {
  [ -n "$daemon" ] && kill "$daemon" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

printf 'Secret-1\n' > "$work/pw"
"$bin/brivane" init "$work/net" --server FS1 --password-file "$work/pw" >/dev/null

# The daemon on a free port: the port comes on its first line.
"$bin/brivane" serve "$work/net" --listen 127.0.0.1:0 > "$work/serve.out" 2>&1 &
daemon=$!
for _ in $(seq 50); do grep -q '^listening on' "$work/serve.out" 2>/dev/null && break; sleep 0.1; done
port=$(sed -n 's/^listening on 127.0.0.1:\([0-9]*\)$/\1/p' "$work/serve.out")
[ -n "$port" ] || fail "no port: $(cat "$work/serve.out")"

export BRIVANE_NET="tcp:127.0.0.1:$port" BRIVANE_WORKSTATION="$work/ws/workstation.ini"
printf 'wrong\n' > "$work/bad"
if "$bin/brivane" login FS1 SUPERVISOR --password-file "$work/bad" 2>/dev/null; then
  fail "a wrong password was accepted"
fi
[ ! -e "$BRIVANE_WORKSTATION" ] || fail "a refused login left settings"
# Guessing locks the account, and the refusal says so; the host tool unlocks it.
"$bin/brivane" intruder "$work/net" --attempts 2 >/dev/null
if out=$("$bin/brivane" login FS1 SUPERVISOR --password-file "$work/bad" 2>&1); then
  fail "a wrong password was accepted"
fi
echo "$out" | grep -q 'locked after too many bad logins' || fail "the lockout is not told: $out"
if "$bin/brivane" login FS1 SUPERVISOR --password-file "$work/pw" 2>/dev/null; then
  fail "a locked account logged in"
fi
"$bin/brivane" unlock "$work/net" SUPERVISOR >/dev/null
"$bin/brivane" login fs1 supervisor --password-file "$work/pw" >/dev/null
grep -q '^Servers=FS1$' "$BRIVANE_WORKSTATION" || fail "FS1 not attached in the settings"
grep -q '^User=SUPERVISOR$' "$BRIVANE_WORKSTATION" || fail "no kept login"
grep -qi 'secret' "$BRIVANE_WORKSTATION" && fail "the password is in the settings"
[ "$(stat -c %a "$BRIVANE_WORKSTATION")" = 600 ] || fail "settings readable by others"

# The same login works in-process too.
BRIVANE_NET="dir:$work/net" BRIVANE_WORKSTATION="$work/ws2.ini" \
  "$bin/brivane" login FS1 SUPERVISOR --password-file "$work/pw" >/dev/null

"$bin/brivane" logout FS1 >/dev/null
grep -q '^User=' "$BRIVANE_WORKSTATION" && fail "logout kept the login"

# SIGTERM stops the daemon cleanly.
kill -TERM "$daemon"
wait "$daemon" || fail "the daemon did not end with 0"
daemon=
grep -q '^stopped$' "$work/serve.out" || fail "no clean stop"

# A client whose daemon is gone fails at once.
start=$(date +%s)
if "$bin/brivane" login FS1 SUPERVISOR --password-file "$work/pw" 2>/dev/null; then
  fail "login without a daemon"
fi
[ $(( $(date +%s) - start )) -lt 10 ] || fail "a dead daemon made the client wait"
echo "serve and login: ok"
