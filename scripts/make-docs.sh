#!/usr/bin/env bash
# Regenerates the manual, the presets page and the performance page from the
# plug-in itself: builds the bundles, the measuring tools and the benchmarks,
# measures everything the manual shows into docs/data/*.csv and what the
# factory presets do into docs/data/presets/*.csv, runs the benchmarks into
# docs/data/benchmarks/*.json, then draws docs/*.png and writes docs/manual.md,
# docs/presets.md and docs/performance.md from their templates (docs/*.md.in)
# with the measured numbers filled in.
#
# Environment:
#   Q9R_DOCS_SKIP_BENCHMARKS=1  keeps the benchmark figures of the last run;
#   Q9R_DOCS_IDLE_EDITOR=1      also measures the idle editor into
#                               docs/data/benchmarks/idle-editor.csv (several minutes;
#                               needs Xvfb and zam-plugins).
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ "${Q9R_DOCS_IDLE_EDITOR:-0}" == 1 ]]; then scripts/install-deps.sh docs bench; else scripts/install-deps.sh docs; fi
source scripts/lib/juce-dir.sh
source scripts/lib/atomic-write.sh

targets=(Q9R_VST3 q9r-host q9r-measure q9r-meter-trace)
if [[ "${Q9R_DOCS_SKIP_BENCHMARKS:-0}" != 1 ]]; then
    targets+=(q9r_benchmarks q9r_hosted_benchmarks)
fi
[[ "${Q9R_DOCS_IDLE_EDITOR:-0}" == 1 ]] && targets+=(q9r-idle-editor)

echo "== Build =="
cmake --preset release -DQ9R_BUILD_BENCHMARKS=ON >/dev/null
cmake --build --preset release --target "${targets[@]}"

echo "== Measure =="
docs/tools/measure-data.sh build/q9r-measure build/Q9R_artefacts/Release/VST3/Q9R.vst3 build/q9r-meter-trace \
    docs/data
/usr/bin/python3 docs/tools/measure-presets.py build/q9r-host build/Q9R_artefacts/Release/VST3/Q9R.vst3 \
    docs/data/presets

mkdir -p docs/data/benchmarks
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# run_benchmarks OUT.json PROGRAM...: medians of three runs of each benchmark.
# The benchmark library writes its file as it goes; the finished report is
# then copied into place whole.
run_benchmarks() {
    local out="$1"; shift
    "$@" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
        --benchmark_out="$work/report.json" --benchmark_out_format=json >/dev/null
    atomic_write "$out" <"$work/report.json"
}

if [[ "${Q9R_DOCS_SKIP_BENCHMARKS:-0}" != 1 ]]; then
    echo "== Benchmarks =="
    run_benchmarks docs/data/benchmarks/audio-path.json build/q9r_benchmarks
    # The hosted ones load the bundles through JUCE's hosting, which needs a
    # display, and run in a home of their own: JUCE's LV2 hosting also reads
    # ~/.lv2, where an installed copy of the plug-in would stand in for the
    # built one.
    mkdir "$work/home"
    HOME="$work/home" run_benchmarks docs/data/benchmarks/hosted.json \
        xvfb-run -a -s "-screen 0 1280x1024x24" build/q9r_hosted_benchmarks
fi

if [[ "${Q9R_DOCS_IDLE_EDITOR:-0}" == 1 ]]; then
    echo "== Idle editor =="
    CSV=docs/data/benchmarks/idle-editor.csv benchmarks/idle-editor/idle-editor.sh build
fi

echo "== Figures and pages =="
# Debian's interpreter, which has the packaged matplotlib.
/usr/bin/python3 docs/tools/make_figures.py docs/data docs
# Every page with a template: the manual, the presets page and the performance page.
arguments=() pages=()
for template in docs/*.md.in; do
    arguments+=("$template" "${template%.in}")
    pages+=("${template%.in}")
done
/usr/bin/python3 docs/tools/make_pages.py docs/data "${arguments[@]}"
echo "wrote the figures and ${pages[*]}"
