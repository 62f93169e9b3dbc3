#!/usr/bin/env bash
# Runs the Windows test program of the client library against a real daemon: a fresh
# network folder, `brivane serve` on a free loopback port, a kept login for SUPERVISOR,
# then the program under Wine with BRIVANE_NET naming the daemon.
# Usage: wine_fixture.sh NATIVE_BIN_DIR WINE_RUN PROGRAM
set -euo pipefail
bin=$1 wine_run=$2 program=$3
# shellcheck source=scripts/lib/wine_test_env.sh
. "$(dirname "$0")/../../../../scripts/lib/wine_test_env.sh"
wte_workdir
wte_network 'Wine-Secret' "$work/net"
wte_serve "$work/net"
wte_login
"$wine_run" "$program"
# What the Windows program did is there for the native side too.
[ -f "$(find "$work/net" -iname hello.txt | head -1)" ] || { echo "no HELLO.TXT on the server" >&2; exit 1; }
