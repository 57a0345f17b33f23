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
cmake --build --preset release --target Q9R_VST3 q9r-host q9r-meter-trace q9r_benchmarks

echo "== Measure =="
scripts/docs/measure-data.sh build/q9r-host build/Q9R_artefacts/Release/VST3/Q9R.vst3 build/q9r-meter-trace \
    docs/data

if [[ "${Q9R_DOCS_SKIP_BENCHMARKS:-0}" != 1 ]]; then
    echo "== Benchmarks =="
    build/q9r_benchmarks --benchmark_format=json --benchmark_out=docs/data/benchmarks.json \
        --benchmark_out_format=json >/dev/null
fi

echo "== Figures and manual =="
# Debian's interpreter, which has the packaged matplotlib.
/usr/bin/python3 scripts/docs/make_figures.py docs/data docs docs/manual.md.in docs/manual.md
echo "wrote docs/manual.md and its figures"
