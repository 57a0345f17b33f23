# Sourced by the build scripts: makes sure JUCE is fetched and patched before
# CMake runs, and exports its path as Q9R_JUCE_DIR, which the CMake presets
# read. A Q9R_JUCE_DIR already set (a JUCE of the user's own) is kept.
if [[ -z "${Q9R_JUCE_DIR:-}" ]]; then
    Q9R_JUCE_DIR=$("$(dirname "${BASH_SOURCE[0]}")/../fetch-juce.sh")
fi
export Q9R_JUCE_DIR
