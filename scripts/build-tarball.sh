#!/usr/bin/env bash
# Builds the release tarball Q9R-<version>-linux-x86_64.tar.xz into build/,
# or with the argument arm64 the cross-built Q9R-<version>-linux-aarch64.tar.xz
# into build-arm64/: the build (reusing whatever it already holds), then the
# install rules' components packed into one folder with install.sh and a
# README (see docs/packaging.md). The same build tree packs to the same bytes.
#
# A JUCE tree without the patches in patches/juce is an error here.
#
# Usage: build-tarball.sh [arm64]
# Environment: Q9R_JUCE_DIR=/path/to/JUCE builds with a JUCE of your own;
# SOURCE_DATE_EPOCH sets the files' time (by default the last commit's).
set -euo pipefail
cd "$(dirname "$0")/.."

case "${1:-amd64}" in
    amd64) preset=release build_dir=build machine=x86_64 ;;
    arm64) preset=arm64 build_dir=build-arm64 machine=aarch64 ;;
    *) echo "usage: scripts/build-tarball.sh [arm64]" >&2; exit 2 ;;
esac

if [[ $machine == x86_64 ]]; then scripts/install-deps.sh; else scripts/install-deps.sh arm64; fi
source scripts/lib/juce-dir.sh

cmake --preset "$preset" -DQ9R_REQUIRE_JUCE_PATCHES=ON >/dev/null
cmake --build --preset "$preset" --target q9r_tarball

tarball=$(ls "$build_dir"/Q9R-*-linux-"$machine".tar.xz)
echo
echo "Built $tarball; unpack it and run ./install.sh (see the README inside)"
