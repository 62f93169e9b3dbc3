#!/usr/bin/env bash
# The test command: installs what a fresh machine lacks, builds both targets and runs
# every test of both builds (the Windows tests through Wine under Xvfb).
# Exits non-zero when anything fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
status=0
echo "== native tests"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" || status=1
if [ "${NATIVE_ONLY:-0}" != 1 ]; then
  echo "== Windows tests (Wine)"
  export WINEPREFIX="$build/win/wineprefix" WINEDEBUG=-all
  # The first start of a prefix takes a while; do it once before tests run in parallel.
  [ -d "$WINEPREFIX" ] || wineboot -i >/dev/null 2>&1 || true
  # The dialogs ask for the Windows fixed-pitch font "Courier", which Wine lacks; without a
  # fixed-pitch stand-in the report viewer's columns do not line up.
  wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v Courier /d 'Liberation Mono' /f \
    >/dev/null 2>&1 || true
  # Windows made later need a Wine started on the X display: let this one end first.
  wineserver -w 2>/dev/null || true
  xvfb-run -a -s "-screen 0 1024x768x24" \
    ctest --test-dir "$build/win" --output-on-failure -j "$(nproc)" || status=1
  wineserver -k 2>/dev/null || true
fi
if [ "${FUZZ:-1}" = 1 ]; then
  echo "== fuzz targets"
  "$root/scripts/fuzz.sh" || status=1
fi
exit $status
