# Adds the JUCE source tree named by Q9R_JUCE_DIR to the project.
#
# Configuring never fetches anything: scripts/fetch-juce.sh fetches JUCE 8.0.6
# into a cache outside the checkout, applies the patches in patches/juce and
# prints the tree's path, which the set-up and test scripts pass in. A JUCE 8
# tree of the user's own works too, without those patches.

set(Q9R_JUCE_DIR "" CACHE PATH "The JUCE 8 source tree to build with (scripts/fetch-juce.sh prints one)")

if(NOT Q9R_JUCE_DIR)
    message(FATAL_ERROR "No JUCE tree given: configure with -DQ9R_JUCE_DIR=\"$(scripts/fetch-juce.sh)\" "
                        "or with -DQ9R_JUCE_DIR=/path/to/JUCE")
endif()
if(NOT EXISTS "${Q9R_JUCE_DIR}/modules/juce_audio_processors")
    message(FATAL_ERROR "Q9R_JUCE_DIR (${Q9R_JUCE_DIR}) is not a JUCE source tree")
endif()

# The test command and the package need the patches' fixes and make a tree
# without them an error (Q9R_REQUIRE_JUCE_PATCHES=ON); any other build warns
# and goes on.
option(Q9R_REQUIRE_JUCE_PATCHES "Stop when the JUCE tree lacks a patch in patches/juce" OFF)
include("${CMAKE_CURRENT_LIST_DIR}/JucePatches.cmake")
q9r_missing_juce_patches("${Q9R_JUCE_DIR}" missing_patches)
if(missing_patches)
    list(JOIN missing_patches ", " missing_list)
    set(missing_message "The JUCE tree ${Q9R_JUCE_DIR} lacks ${missing_list} from patches/juce; "
                        "scripts/fetch-juce.sh makes a patched tree.")
    if(Q9R_REQUIRE_JUCE_PATCHES)
        message(FATAL_ERROR ${missing_message})
    endif()
    message(WARNING ${missing_message} " The plug-in builds, but without those fixes.")
endif()

message(STATUS "Using JUCE from ${Q9R_JUCE_DIR}")
add_subdirectory("${Q9R_JUCE_DIR}" juce EXCLUDE_FROM_ALL)

# The VST3 SDK headers that JUCE carries, for tests that talk to the module
# through the raw VST3 interfaces.
set(Q9R_VST3_SDK_DIR "${Q9R_JUCE_DIR}/modules/juce_audio_processors/format_types/VST3_SDK")
