#!/usr/bin/env bash
# Runs the whole test suite: a format check, the release build's tests (engine,
# processor, editor under Xvfb, host-level tests on the built bundle, the app on
# a JACK server of its own), then the engine, processor and editor tests, the
# app without an audio device and the oversize-block host test again under
# AddressSanitizer with leak checking (among them thousands of mutated saved
# states), and the editor lifetime test under ThreadSanitizer, each sanitizer in
# a build of its own. Between them, the arm64 cross-build's tests under
# qemu-user: its engine and processor tests, its renders, states, presets,
# editor and package beside the release build's, and its app without an audio
# device. Every build fails on a compiler warning in our own code.
#
# Environment: Q9R_SKIP_SANITIZERS=1 leaves out the sanitizer stages,
# Q9R_SKIP_ARM64=1 the arm64 stage (and its packages);
# Q9R_JUCE_DIR=/path/to/JUCE builds with a JUCE of your own.
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/lib/checkout-owner.sh
require_checkout_owner "scripts/run-tests.sh"

# Each stage's heading says how long the run has taken so far.
stage() { printf '== %s == (at %d min %02d s)\n' "$1" $((SECONDS / 60)) $((SECONDS % 60)); }

if [[ "${Q9R_SKIP_ARM64:-0}" == 1 ]]; then scripts/install-deps.sh tests; else scripts/install-deps.sh tests arm64; fi
source scripts/lib/juce-dir.sh

stage "Format"
scripts/format.sh --check

# Every build fails on a compiler warning in our own code, and on a JUCE tree
# without our patches.
# The release and arm64 builds also build the benchmarks, so they keep compiling.
strict=(-DQ9R_WARNINGS_AS_ERRORS=ON -DQ9R_BUILD_TESTS=ON -DQ9R_REQUIRE_JUCE_PATCHES=ON)
with_benchmarks=(-DQ9R_BUILD_BENCHMARKS=ON)
xvfb=(xvfb-run -a -s "-screen 0 1280x1024x24")

stage "Release build"
cmake --preset release "${strict[@]}" "${with_benchmarks[@]}" >/dev/null
cmake --build --preset release
"${xvfb[@]}" ctest --test-dir build --no-tests=error --output-on-failure

if [[ "${Q9R_SKIP_ARM64:-0}" != 1 ]]; then
    stage "arm64, cross-built and run under qemu-user, beside the release build"
    cmake --preset arm64 "${strict[@]}" "${with_benchmarks[@]}" >/dev/null
    cmake --build --preset arm64
    # Each test runs in an emulator process of its own: two at a time.
    "${xvfb[@]}" ctest --test-dir build-arm64 --no-tests=error --output-on-failure -j 2
fi

if [[ "${Q9R_SKIP_SANITIZERS:-0}" == 1 ]]; then
    exit 0
fi

stage "AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer: engine, processor and editor tests"
cmake --preset asan "${strict[@]}" >/dev/null
cmake --build --preset asan --target q9r_engine_tests q9r_processor_tests q9r_realtime_tests q9r_editor_tests q9r_hostwindow_tests \
    q9r_oversize_block_tests Q9R_LV2 q9r_app q9r-close-window
sanitizer_env=(ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1)
# The hosted-editor tests (named HostedEditor… or Formats/HostedEditor…) load the
# release bundles and are left to the release stage.
env "${sanitizer_env[@]}" "${xvfb[@]}" ctest --test-dir build-asan -L "engine|processor|editor|hostwindow" \
    -E "(^|/)HostedEditor" --no-tests=error --output-on-failure
# The app from start to its window's closing: the window, the editor in it, its settings.
env "${sanitizer_env[@]}" "${xvfb[@]}" ctest --test-dir build-asan -R "^Standalone\.NoDevice$" --no-tests=error \
    --output-on-failure
stage "AddressSanitizer: blocks larger than announced, through the sanitized VST3 and LV2 bundles"
# Leak checking stays off here: LeakSanitizer's exit-time scan crashes in a
# process that has hosted and unloaded a plug-in module; every write past a
# buffer is still reported.
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    ctest --test-dir build-asan -R "OversizeBlock" --no-tests=error --output-on-failure

stage "ThreadSanitizer: editor lifetime under a running audio thread"
cmake --preset tsan "${strict[@]}" >/dev/null
cmake --build --preset tsan --target q9r_editor_tests
TSAN_OPTIONS="halt_on_error=1" \
    "${xvfb[@]}" ctest --test-dir build-tsan -L editor -R "EditorLifetime" --no-tests=error --output-on-failure
stage "All passed"
