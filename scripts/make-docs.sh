#!/usr/bin/env bash
# Regenerates the manual from the plug-in itself: builds the bundle and the
# measuring tools, measures everything the manual shows into docs/data/*.csv,
# runs the benchmarks, then draws docs/*.png and writes docs/manual.md from
# docs/manual.md.in with the measured numbers filled in.
#
# Environment: Q9R_DOCS_SKIP_BENCHMARKS=1 keeps the cost figures of the last run.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh docs
source scripts/lib/juce-dir.sh

echo "== Build =="
cmake --preset release >/dev/null
cmake --build --preset release --target Q9R_VST3 q9r-measure q9r-meter-trace q9r_benchmarks

echo "== Measure =="
docs/tools/measure-data.sh build/q9r-measure build/Q9R_artefacts/Release/VST3/Q9R.vst3 build/q9r-meter-trace \
    docs/data

if [[ "${Q9R_DOCS_SKIP_BENCHMARKS:-0}" != 1 ]]; then
    echo "== Benchmarks =="
    # The benchmark library writes its file as it goes; the finished run is
    # then copied into place whole.
    results=$(mktemp)
    trap 'rm -f "$results"' EXIT
    build/q9r_benchmarks --benchmark_format=json --benchmark_out="$results" --benchmark_out_format=json >/dev/null
    /usr/bin/python3 docs/tools/atomic_file.py docs/data/benchmarks.json <"$results"
fi

echo "== Figures and manual =="
# Debian's interpreter, which has the packaged matplotlib.
/usr/bin/python3 docs/tools/make_figures.py docs/data docs
/usr/bin/python3 docs/tools/make_pages.py docs/data docs/manual.md.in docs/manual.md
echo "wrote docs/manual.md and its figures"
