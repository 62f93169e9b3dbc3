#!/bin/sh
# Runs a Windows program of the build under Wine with the build tree's own prefix.
# WINEPREFIX may be set by the caller; otherwise the prefix lives beside the binaries.
: "${WINEPREFIX:=$(cd "$(dirname "$1")/.." && pwd)/wineprefix}"
export WINEPREFIX
export WINEDEBUG="${WINEDEBUG:--all}"
exec wine "$@"
