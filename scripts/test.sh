#!/usr/bin/env bash
# Checks the formatting, builds the door and the setup program and runs every
# test: once as built for use, once under AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
# The style first, as it is written: a file the formatter would change fails.
scripts/format.sh --check
# JOBS bounds every build and test run (default: every core).
jobs=${JOBS:-$(nproc)}
export JOBS=$jobs
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON

# The tests on, whatever an earlier configure of the same folder said.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNWICK_TESTS=ON -DTARNWICK_WERROR=$werror >/dev/null
cmake --build build -j"$jobs"
(cd build && ctest -j"$jobs" --output-on-failure --timeout 120)

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DTARNWICK_SANITIZE=ON -DTARNWICK_TESTS=ON \
    -DTARNWICK_WERROR=$werror >/dev/null
cmake --build build-asan -j"$jobs"
(cd build-asan && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest -j"$jobs" --output-on-failure --timeout 180)

# Every fuzz target for a bounded time.
scripts/fuzz.sh
