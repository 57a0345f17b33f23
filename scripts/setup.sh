#!/usr/bin/env bash
# Sets everything up on a fresh Debian 12 machine: installs the system
# packages, fetches JUCE, builds the plug-in and the host tool, installs
# Q9R.vst3 and its factory presets into ~/.vst3 and Q9R.lv2 and its preset
# bundle Q9R-presets.lv2 into ~/.lv2, and shows the installed bundles as hosts
# see them.
#
# Environment: Q9R_JUCE_DIR=/path/to/JUCE builds with a JUCE of your own.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
source scripts/lib/juce-dir.sh

build_dir=build
cmake --preset release
cmake --build --preset release --target Q9R_VST3 Q9R_LV2 q9r-host q9r_presets

# The same install rules a package uses, staged and then moved to the user's
# plug-in folders: ~/.vst3 for the VST3 bundle, ~/.vst3/presets/Tolvenmark/Q9R
# for the factory presets and ~/.lv2 for the LV2 bundle and its preset bundle.
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
for component in plugin presets lv2; do
    cmake --install "$build_dir" --component "$component" --prefix "$stage" >/dev/null
done

install_dir="$HOME/.vst3"
preset_dir="$install_dir/presets/Tolvenmark/Q9R"
mkdir -p "$install_dir" "$preset_dir"
rm -rf "$install_dir/Q9R.vst3"
cp -R "$stage/lib/vst3/Q9R.vst3" "$install_dir/"
cp "$stage/share/vst3/presets/Tolvenmark/Q9R/"*.vstpreset "$preset_dir/"
lv2_dir="$HOME/.lv2"
mkdir -p "$lv2_dir"
for bundle in Q9R.lv2 Q9R-presets.lv2; do
    rm -rf "${lv2_dir:?}/$bundle"
    cp -R "$stage/lib/lv2/$bundle" "$lv2_dir/"
done
echo
echo "Installed $install_dir/Q9R.vst3, the factory presets in $preset_dir, $lv2_dir/Q9R.lv2 and its"
echo "presets in $lv2_dir/Q9R-presets.lv2"
echo

echo "== What an LV2 host sees =="
# The plug-in's name, class and maker, and the presets it lists by name.
lv2info urn:tolvenmark:q9r | sed -n '1,5p; /^\tPresets:/,/^$/p'
echo

echo "== What a host sees =="
"$build_dir/q9r-host" describe "$install_dir/Q9R.vst3"
echo
echo "== 1 kHz sines 20 dB apart through the compressor (ratio 4, threshold -20 dB) =="
for level in -26 -6; do
    echo "-- sine peak $level dBFS"
    "$build_dir/q9r-host" render "$install_dir/Q9R.vst3" --sine "1000,$level" --seconds 2 \
        --set "Ratio=4" --set "Threshold=-20" --out "$build_dir/demo-sine$level.wav"
done
echo "-- sine peak -6 dBFS through the LV2 installed in $lv2_dir (the same levels)"
"$build_dir/q9r-host" render urn:tolvenmark:q9r --sine "1000,-6" --seconds 2 \
    --set "Ratio=4" --set "Threshold=-20" --out "$build_dir/demo-lv2-sine-6.wav"
