#!/usr/bin/env bash
# Sets up a Debian 12 or 13 machine, builds everything and runs every test through CTest.
#   tools/test.sh              the normal build
#   tools/test.sh --sanitize   the same with AddressSanitizer and UndefinedBehaviorSanitizer
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh test

dir=build/test
# Everything on, and a test group whose tools are missing stops configuring instead of being
# left out: warnings are errors, and the tree's own checks run.
every_test=(-DKORRAVANE_DEVELOPER=ON -DKORRAVANE_E2E=ON)
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "${every_test[@]}" -DKORRAVANE_BENCHMARKS=ON)
if [ "${1:-}" = "--sanitize" ]; then
    dir=build/sanitize
    flags=(-DCMAKE_BUILD_TYPE=Debug -DKORRAVANE_SANITIZE=ON "${every_test[@]}"
           -DKORRAVANE_BENCHMARKS=OFF)
    # Any report fails the run. Leaks are checked by the dedicated full-game leak test, which
    # turns detection back on for itself.
    export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fi
cmake -S . -B "$dir" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$dir"
ctest --test-dir "$dir" --output-on-failure -j2 --timeout 600
