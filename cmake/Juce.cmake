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

# scripts/fetch-juce.sh records in the tree which patches it applied; a tree
# without the current set builds, with a warning about what it lacks.
set(expected_patches "")
file(GLOB juce_patches "${CMAKE_CURRENT_LIST_DIR}/../patches/juce/*.patch")
list(SORT juce_patches)
foreach(juce_patch IN LISTS juce_patches)
    file(SHA256 "${juce_patch}" patch_digest)
    get_filename_component(patch_name "${juce_patch}" NAME)
    string(APPEND expected_patches "${patch_digest}  ${patch_name}\n")
endforeach()
string(STRIP "${expected_patches}" expected_patches)
set(applied_patches "")
if(EXISTS "${Q9R_JUCE_DIR}/.q9r-patches")
    file(READ "${Q9R_JUCE_DIR}/.q9r-patches" applied_patches)
    string(STRIP "${applied_patches}" applied_patches)
endif()
if(NOT applied_patches STREQUAL expected_patches)
    message(WARNING "The JUCE tree ${Q9R_JUCE_DIR} does not carry the patches in patches/juce; "
                    "the plug-in builds, but without their fixes. scripts/fetch-juce.sh makes a patched tree.")
endif()

message(STATUS "Using JUCE from ${Q9R_JUCE_DIR}")
add_subdirectory("${Q9R_JUCE_DIR}" juce EXCLUDE_FROM_ALL)

# The VST3 SDK headers that JUCE carries, for tests that talk to the module
# through the raw VST3 interfaces.
set(Q9R_VST3_SDK_DIR "${Q9R_JUCE_DIR}/modules/juce_audio_processors/format_types/VST3_SDK")
