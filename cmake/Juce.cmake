# Finds the JUCE source tree the build uses and adds it to the project.
#
# Q9R_JUCE_DIR points at a JUCE 8 checkout of the user's own; when it is empty
# scripts/fetch-juce.sh fetches JUCE 8.0.6 into a cache outside the checkout.

set(Q9R_JUCE_DIR "" CACHE PATH "A JUCE 8 source tree to build with (empty: fetch JUCE 8.0.6)")

if(NOT Q9R_JUCE_DIR)
    execute_process(
        COMMAND "${CMAKE_CURRENT_LIST_DIR}/../scripts/fetch-juce.sh"
        OUTPUT_VARIABLE fetched_juce_dir
        OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE fetch_result)
    if(NOT fetch_result EQUAL 0)
        message(FATAL_ERROR "Could not fetch JUCE; set Q9R_JUCE_DIR to a JUCE 8 source tree")
    endif()
    set(Q9R_JUCE_DIR "${fetched_juce_dir}" CACHE PATH "A JUCE 8 source tree to build with (empty: fetch JUCE 8.0.6)" FORCE)
endif()

if(NOT EXISTS "${Q9R_JUCE_DIR}/modules/juce_audio_processors")
    message(FATAL_ERROR "Q9R_JUCE_DIR (${Q9R_JUCE_DIR}) is not a JUCE source tree")
endif()

message(STATUS "Using JUCE from ${Q9R_JUCE_DIR}")
add_subdirectory("${Q9R_JUCE_DIR}" juce EXCLUDE_FROM_ALL)

# The VST3 SDK headers that JUCE carries, for tests that talk to the module
# through the raw VST3 interfaces.
set(Q9R_VST3_SDK_DIR "${Q9R_JUCE_DIR}/modules/juce_audio_processors/format_types/VST3_SDK")
