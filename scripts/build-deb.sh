#!/usr/bin/env bash
# Builds the Debian package q9r_<version>-1_amd64.deb into build/, or with the
# argument arm64 the cross-built q9r_<version>-1_arm64.deb into build-arm64/:
# the build (reusing whatever it already holds), then CPack packs what the
# install rules install under /usr, and lintian checks the result.
#
# A JUCE tree without the patches in patches/juce is an error here.
#
# Usage: build-deb.sh [arm64]
# Environment: Q9R_JUCE_DIR=/path/to/JUCE builds with a JUCE of your own.
set -euo pipefail
cd "$(dirname "$0")/.."

case "${1:-amd64}" in
    amd64) preset=release build_dir=build arch=amd64 ;;
    arm64) preset=arm64 build_dir=build-arm64 arch=arm64 ;;
    *) echo "usage: scripts/build-deb.sh [arm64]" >&2; exit 2 ;;
esac

if [[ $arch == amd64 ]]; then scripts/install-deps.sh package; else scripts/install-deps.sh package arm64; fi
source scripts/lib/juce-dir.sh

cmake --preset "$preset" -DQ9R_REQUIRE_JUCE_PATCHES=ON >/dev/null
cmake --build --preset "$preset" --target Q9R_VST3 Q9R_LV2 q9r-host q9r_app q9r_presets q9r_manual q9r_app_files q9r_changelog
(cd "$build_dir" && cpack --config CPackConfig.cmake -B "$PWD")

deb=$(ls "$build_dir"/q9r_*_"$arch".deb)
echo
echo "== lintian =="
lintian --fail-on error "$deb"
echo
echo "Built $deb; install it with: sudo apt install ./$deb"
