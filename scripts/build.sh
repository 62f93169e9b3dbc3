#!/usr/bin/env bash
# Configures and builds both targets: native in build/, Windows in build/win/.
# BUILD_DIR overrides build/ (helpers working side by side use their own trees).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
jobs=${JOBS:-$(nproc)}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$jobs"
if [ "${NATIVE_ONLY:-0}" != 1 ]; then
  # The Windows tests that need a native daemon find it through VELM_NATIVE_BIN_DIR.
  cmake -S "$root" -B "$build/win" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DVELM_NATIVE_BIN_DIR="$build/bin" >/dev/null
  cmake --build "$build/win" -j "$jobs"
fi
