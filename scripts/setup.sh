#!/usr/bin/env bash
# Sets everything up on a fresh Debian 12 machine: installs the system
# packages, fetches JUCE, builds the plug-in and the host tool, installs
# Q9R.vst3 and its factory presets into ~/.vst3 and shows the installed
# bundle working in a host.
#
# Environment: Q9R_JUCE_DIR=/path/to/JUCE builds with a JUCE of your own.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
source scripts/lib/juce-dir.sh

build_dir=build
cmake --preset release
cmake --build --preset release --target Q9R_VST3 q9r-host q9r_presets

# The same install rules a package uses, staged and then moved to the user's
# VST3 folders: ~/.vst3 for the bundle and ~/.vst3/presets/Tolvenmark/Q9R for
# the factory presets.
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
for component in plugin presets; do
    cmake --install "$build_dir" --component "$component" --prefix "$stage" >/dev/null
done

install_dir="$HOME/.vst3"
preset_dir="$install_dir/presets/Tolvenmark/Q9R"
mkdir -p "$install_dir" "$preset_dir"
rm -rf "$install_dir/Q9R.vst3"
cp -R "$stage/lib/vst3/Q9R.vst3" "$install_dir/"
cp "$stage/share/vst3/presets/Tolvenmark/Q9R/"*.vstpreset "$preset_dir/"
echo
echo "Installed $install_dir/Q9R.vst3 and the factory presets in $preset_dir"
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
