# Sourced by the scripts that compare the cross-built plug-in with the native
# build: what they share.

# require_native FILE...: every file of the native build is there, or the
# script ends saying how to make them.
require_native() {
    local file
    for file in "$@"; do
        [[ -e "$file" ]] || { echo "no $file: build the release preset first (cmake --build --preset release)"; exit 1; }
    done
}

# use_empty_lv2_home FOLDER: a home in FOLDER whose ~/.lv2 is empty, for both
# host tools. JUCE's LV2 hosting also reads ~/.lv2, where an installed copy of
# the plug-in, of either architecture, could stand in for the bundle given.
use_empty_lv2_home() {
    mkdir -p "$1/home/.lv2"
    export HOME="$1/home"
}

# native ARGS...: the native build's host tool; cross ARGS...: the cross-built
# one under its emulator. The scripts set native_host and the array
# cross_host from their arguments before they call them.
native() { "$native_host" "$@"; }
cross() { "${cross_host[@]}" "$@"; }
