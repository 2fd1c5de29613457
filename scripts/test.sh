#!/usr/bin/env bash
# Builds everything in the main build (incrementally) and runs all tests with CTest, then
# builds the engine's tests with AddressSanitizer and UndefinedBehaviorSanitizer and runs them.
# Run scripts/setup.sh first on a fresh machine.
#   VESK_SKIP_SANITIZERS=1   skip the sanitizer builds
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${VESK_BUILD_DIR:-$ROOT/build}"
JOBS="${VESK_JOBS:-$(nproc)}"

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)

log() { printf '\n== %s\n' "$*"; }

if [ ! -f "$ROOT/.deps/juce-8.0.6/.vesk-ready" ]; then
    echo "test: no JUCE tree yet; run scripts/setup.sh first" >&2
    exit 1
fi

if [ ! -f "$BUILD/build.ninja" ]; then
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}"
fi

log "Building (main build)"
cmake --build "$BUILD" -j "$JOBS"

log "Running the tests (main build)"
status=0
# Tests that need a display run under a private Xvfb.
if command -v xvfb-run >/dev/null && [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS" || status=$?
else
    ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS" || status=$?
fi

if [ -z "${VESK_SKIP_SANITIZERS:-}" ]; then
    SAN="$BUILD-asan"
    if [ ! -f "$SAN/build.ninja" ]; then
        cmake -S "$ROOT" -B "$SAN" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
              -DVESK_ENGINE_ONLY=ON -DVESK_BUILD_BENCHMARKS=OFF \
              -DVESK_SANITIZE=address,undefined "${launcher[@]}"
    fi
    log "Building the engine's tests with AddressSanitizer and UndefinedBehaviorSanitizer"
    cmake --build "$SAN" -j "$JOBS"
    log "Running the engine's tests with AddressSanitizer and UndefinedBehaviorSanitizer"
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        ctest --test-dir "$SAN" --output-on-failure -j "$JOBS" || status=$?
fi

exit $status
