#!/usr/bin/env bash
# Runs the whole test suite: a format check, the release build's tests (engine,
# processor, editor under Xvfb, host-level tests on the built bundle), then the engine,
# processor and editor tests again under AddressSanitizer with leak checking
# (among them thousands of mutated saved states) and the editor lifetime test
# under ThreadSanitizer, each sanitizer in a build of its own. Every build fails
# on a compiler warning in our own code.
#
# Environment: Q9R_SKIP_SANITIZERS=1 runs the release build's tests only.
set -euo pipefail
cd "$(dirname "$0")/.."

# Build folders share compiled objects through ccache, whatever the checkout's path.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1

scripts/install-deps.sh

echo "== Format =="
scripts/format.sh --check

juce_option=(${Q9R_JUCE_DIR:+-DQ9R_JUCE_DIR="$Q9R_JUCE_DIR"})
# Every build fails on a compiler warning in our own code.
strict=(-DQ9R_WARNINGS_AS_ERRORS=ON)
xvfb=(xvfb-run -a -s "-screen 0 1280x1024x24")

echo "== Release build =="
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DQ9R_BUILD_TESTS=ON "${strict[@]}" "${juce_option[@]}" >/dev/null
cmake --build build
"${xvfb[@]}" ctest --test-dir build --no-tests=error --output-on-failure

if [[ "${Q9R_SKIP_SANITIZERS:-0}" == 1 ]]; then
    exit 0
fi

echo "== AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer: engine, processor and editor tests =="
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQ9R_SANITIZER=address \
    -DQ9R_BUILD_BENCHMARKS=OFF "${strict[@]}" "${juce_option[@]}" >/dev/null
cmake --build build-asan --target q9r_engine_tests q9r_processor_tests q9r_realtime_tests q9r_editor_tests
# The hosted-editor test loads the release bundle and is left to the release stage.
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 "${xvfb[@]}" ctest --test-dir build-asan -L "engine|processor|editor" \
    -E "^HostedEditor" --no-tests=error --output-on-failure

echo "== ThreadSanitizer: editor lifetime under a running audio thread =="
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQ9R_SANITIZER=thread \
    -DQ9R_BUILD_BENCHMARKS=OFF "${strict[@]}" "${juce_option[@]}" >/dev/null
cmake --build build-tsan --target q9r_editor_tests
TSAN_OPTIONS="halt_on_error=1" \
    "${xvfb[@]}" ctest --test-dir build-tsan -L editor -R "EditorLifetime" --no-tests=error --output-on-failure
