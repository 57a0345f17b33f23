# The JUCE configuration macros our targets compile JUCE with, all in one
# place: q9r_juce_options carries the ones every target shares, and the
# plug-in and the hosting library each add their own.

add_library(q9r_juce_options INTERFACE)
target_compile_definitions(q9r_juce_options INTERFACE
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0)
# JUCE clears filter states of magnitude at most 1e-8 at the end of each block
# on x86 only, and leaves them elsewhere. Its x86 rule on every architecture,
# so its filters (those the tests compare the oversampler with among them)
# give the same bits on arm64 as on x86-64, as the oversampler does. A
# function-like macro, which CMake's compile definitions cannot carry.
target_compile_options(q9r_juce_options INTERFACE
    "-DJUCE_SNAP_TO_ZERO(n)=if (! (n < -1.0e-8f || n > 1.0e-8f)) n = 0")

add_library(q9r_juce_plugin_options INTERFACE)
target_link_libraries(q9r_juce_plugin_options INTERFACE q9r_juce_options)
target_compile_definitions(q9r_juce_plugin_options INTERFACE
    # The class IDs follow the VST 2 compatible scheme, while the parameter IDs
    # hosts store in projects stay the hashes of our string parameter IDs,
    # which do not shift when parameters are added or reordered.
    JUCE_VST3_CAN_REPLACE_VST2=1
    JUCE_IGNORE_VST3_MISMATCHED_PARAMETER_ID_WARNING=1)

add_library(q9r_juce_host_options INTERFACE)
target_link_libraries(q9r_juce_host_options INTERFACE q9r_juce_options)
target_compile_definitions(q9r_juce_host_options INTERFACE
    JUCE_PLUGINHOST_VST3=1
    JUCE_PLUGINHOST_LV2=1
    JUCE_STANDALONE_APPLICATION=1
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_USE_MP3AUDIOFORMAT=0)
