#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite:
# the main build, the fuzzers under AddressSanitizer and the threaded tests under ThreadSanitizer.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="${JOBS:-$(nproc)}"
fuzz_seconds="${FUZZ_SECONDS:-60}"

"$top/scripts/setup.sh"
"$top/scripts/build.sh"

# Tests that draw need no display, but JUCE's GUI start-up looks for one: give it a virtual one.
run_headless() {
    if [ -z "${DISPLAY:-}" ]; then xvfb-run -a -s "-screen 0 1280x1024x24" "$@"; else "$@"; fi
}

echo "== unit, integration and host tests"
run_headless ctest --test-dir "$top/build" --output-on-failure -j "$jobs" --timeout 600

echo "== fuzzers (AddressSanitizer and UndefinedBehaviorSanitizer, ${fuzz_seconds} s each)"
CC=clang CXX=clang++ cmake -S "$top" -B "$top/build-fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DLEXAMETER_FUZZ=ON -DLEXAMETER_FUZZ_SECONDS="$fuzz_seconds" -DLEXAMETER_BENCH=OFF
cmake --build "$top/build-fuzz" -j "$jobs"
ctest --test-dir "$top/build-fuzz" --output-on-failure -L fuzz -j "$jobs"

echo "== threaded tests (ThreadSanitizer)"
cmake -S "$top" -B "$top/build-tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLEXAMETER_TSAN=ON -DLEXAMETER_BENCH=OFF
cmake --build "$top/build-tsan" -j "$jobs"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
    run_headless ctest --test-dir "$top/build-tsan" --output-on-failure --timeout 900

echo "== all tests passed"
