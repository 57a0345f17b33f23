#!/usr/bin/env bash
# Builds the Debian package q9r_<version>-1_amd64.deb into build/: the release
# build (reusing whatever it already holds), then CPack packs what the install
# rules install under /usr, and lintian checks the result.
#
# A JUCE tree without the patches in patches/juce is an error here.
#
# Environment: Q9R_JUCE_DIR=/path/to/JUCE builds with a JUCE of your own.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
source scripts/lib/juce-dir.sh

cmake --preset release -DQ9R_REQUIRE_JUCE_PATCHES=ON >/dev/null
cmake --build --preset release --target Q9R_VST3 Q9R_LV2 q9r-host q9r_presets q9r_manual q9r_changelog
(cd build && cpack --config CPackConfig.cmake -B "$PWD")

deb=$(ls build/q9r_*_amd64.deb)
echo
echo "== lintian =="
lintian --fail-on error "$deb"
echo
echo "Built $deb; install it with: sudo apt install ./$deb"
