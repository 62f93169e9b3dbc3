#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build/fuzz and runs each for a short fixed
# time (VELM_FUZZ_SECONDS, default 20). Exits non-zero when a fuzzer finds a fault.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}/fuzz
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DVELM_FUZZ=ON \
  -DVELM_FUZZ_SECONDS="${VELM_FUZZ_SECONDS:-20}" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target fuzzers -j "${JOBS:-$(nproc)}"
ctest --test-dir "$build" -L fuzz --output-on-failure -j "${JOBS:-$(nproc)}"
