#!/usr/bin/env bash
# Runs a Windows test program of the management program against a real daemon: a fresh
# network folder, `brivane serve` on a free loopback port, a kept login for SUPERVISOR,
# then the program under Wine with BRIVANE_NET naming the daemon.
# Usage: server_fixture.sh NATIVE_BIN_DIR WINE_RUN PROGRAM [ARGUMENTS...]
set -euo pipefail
bin=$1 wine_run=$2
shift 2
# shellcheck source=scripts/lib/wine_test_env.sh
. "$(dirname "$0")/../../../scripts/lib/wine_test_env.sh"
wte_workdir
wte_network 'Dialog-Secret' "$work/net"
wte_serve "$work/net"
wte_login
"$wine_run" "$@"
