#!/usr/bin/env bash
# Builds everything in the main build (incrementally) and runs all tests with CTest; then the
# sanitizer builds:
#   build-asan   clang, AddressSanitizer + UndefinedBehaviorSanitizer: the engine's, the
#                processor's, the editor's and the services' tests (the HTTPS ones among them,
#                the editor's real update check too),
#                and the saved-state and manifest fuzzers for a bounded time each
#   build-tsan   ThreadSanitizer: the processor's tests, among them save, load and audio on
#                three threads, the services' tests (the network pool and its jobs, the
#                settings file, the response reader's watchdog; not the HTTPS ones) and the
#                editor's (editors opened and closed while another thread automates the
#                choices, update checks answered, cancelled and dropped beside their editors;
#                its window tests skip there, without a display)
# Run scripts/setup.sh first on a fresh machine.
#   VESK_SKIP_SANITIZERS=1   only the main build
#   VESK_FUZZ_SECONDS=N      saved-state fuzzing time (default 60)
#   VESK_MANIFEST_FUZZ_SECONDS=N   manifest fuzzing time (default 30)
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${VESK_BUILD_DIR:-$ROOT/build}"
JOBS="${VESK_JOBS:-$(nproc)}"
FUZZ_SECONDS="${VESK_FUZZ_SECONDS:-60}"
MANIFEST_FUZZ_SECONDS="${VESK_MANIFEST_FUZZ_SECONDS:-30}"

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)

log() { printf '\n== %s\n' "$*"; }

if [ ! -f "$ROOT/.deps/juce-8.0.6/.vesk-ready" ]; then
    echo "test: no JUCE tree yet; run scripts/setup.sh first" >&2
    exit 1
fi

configure() {   # dir, extra cmake arguments...
    local dir="$1"; shift
    if [ ! -f "$dir/build.ninja" ]; then
        cmake -S "$ROOT" -B "$dir" -G Ninja "${launcher[@]}" "$@"
    fi
}

status=0
run() { "$@" || status=1; }

# Window tests need an X display: without one, run under a virtual one, with -noreset. By
# default the server resets each time its last client leaves (a score of times in a full
# parallel run), and a reset closes every connection still in its handshake: a test program
# starting just then loses its display, or dies of SIGPIPE writing its connection setup.
with_display() {
    if command -v xvfb-run >/dev/null && [ -z "${DISPLAY:-}" ]; then
        xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$@"
    else
        "$@"
    fi
}

configure "$BUILD" -DCMAKE_BUILD_TYPE=Release
log "Building (main build)"
cmake --build "$BUILD" -j "$JOBS"

log "Running the tests (main build)"
run with_display ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS"

if [ -z "${VESK_SKIP_SANITIZERS:-}" ]; then
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

    ASAN="$BUILD-asan"
    CC=clang CXX=clang++ configure "$ASAN" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DVESK_SANITIZE=address,undefined -DVESK_FUZZ=ON -DVESK_BUILD_BENCHMARKS=OFF
    log "Building with AddressSanitizer and UndefinedBehaviorSanitizer"
    cmake --build "$ASAN" -j "$JOBS" --target vesk_engine_tests vesk_processor_tests vesk_editor_tests \
        vesk_editor_https_tests vesk_state_fuzzer vesk_services_tests vesk_https_tests vesk_manifest_fuzzer
    log "Running the engine's, the processor's, the editor's and the services' tests with AddressSanitizer and UndefinedBehaviorSanitizer"
    run with_display ctest --test-dir "$ASAN" --output-on-failure -j "$JOBS" -L 'engine|processor|editor|services'

    log "Fuzzing the saved state for ${FUZZ_SECONDS} s"
    corpus="$ASAN/fuzz-corpus"
    mkdir -p "$corpus"
    cp -n "$ROOT"/tests/fuzz/corpus/* "$corpus"/
    run "$ASAN/tests/fuzz/vesk_state_fuzzer" -max_total_time="$FUZZ_SECONDS" -max_len=4096 \
        -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$ASAN/" "$corpus"

    log "Fuzzing the update manifest and its links for ${MANIFEST_FUZZ_SECONDS} s"
    manifest_corpus="$ASAN/manifest-fuzz-corpus"
    mkdir -p "$manifest_corpus"
    cp -n "$ROOT"/tests/fuzz/manifest-corpus/* "$manifest_corpus"/
    run "$ASAN/tests/fuzz/vesk_manifest_fuzzer" -max_total_time="$MANIFEST_FUZZ_SECONDS" -max_len=8192 \
        -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$ASAN/manifest-" "$manifest_corpus"

    TSAN="$BUILD-tsan"
    configure "$TSAN" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESK_SANITIZE=thread -DVESK_BUILD_BENCHMARKS=OFF
    log "Building with ThreadSanitizer"
    cmake --build "$TSAN" -j "$JOBS" --target vesk_processor_tests vesk_services_tests vesk_editor_tests
    log "Running the processor's, the services' and the editor's tests with ThreadSanitizer"
    run env -u DISPLAY ctest --test-dir "$TSAN" --output-on-failure -j "$JOBS" -L 'processor|services|editor'
fi

exit $status
