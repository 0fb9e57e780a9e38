#!/usr/bin/env bash
# Runs the whole suite again and again, two at a time as CI's CTest runs it, so the end-to-end
# tests share the machine with the unit tests as they do in CI; stops at the first failure,
# whose output CTest prints. A flaky test shows itself here long before it shows itself in CI.
#   tools/e2e-soak.sh [RUNS] [BUILD_DIR] [REGEX]
#       each test (or those whose names match REGEX) up to RUNS times (50), in BUILD_DIR
#       (build/test)
# Build first (tools/test.sh does); KORRAVANE_E2E_KEEP=1 keeps every run's screenshots.
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-50}"
dir="${2:-build/test}"
only=()
[ -z "${3:-}" ] || only=(-R "$3")
[ -f "$dir/CTestTestfile.cmake" ] || {
    echo "e2e-soak: no build in $dir (run tools/test.sh first)" >&2
    exit 2
}
started=$SECONDS
ctest --test-dir "$dir" "${only[@]}" -j2 --timeout 600 --repeat until-fail:"$runs" \
    --output-on-failure
echo "e2e-soak: every test passed $runs times in a row, two at a time," \
    "in $((SECONDS - started)) s"
