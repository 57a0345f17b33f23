# Usage: cmake -DJUCE_DIR=<patched JUCE tree> -DWORK_DIR=<scratch folder> -P check-patch-marks.cmake
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/JucePatches.cmake")

q9r_missing_juce_patches("${JUCE_DIR}" missing)
if(missing)
    message(FATAL_ERROR "the patched tree ${JUCE_DIR} is said to lack: ${missing}")
endif()

# A copy of every file the patches change, where the first patch's mark has
# been taken out of each file that holds it.
file(GLOB patches "${Q9R_JUCE_PATCH_DIR}/*.patch")
list(SORT patches)
list(GET patches 0 first_patch)
get_filename_component(first_name "${first_patch}" NAME)
string(SUBSTRING "${first_name}" 0 4 first_number)

file(REMOVE_RECURSE "${WORK_DIR}")
foreach(patch IN LISTS patches)
    file(STRINGS "${patch}" headers REGEX "^\\+\\+\\+ b/")
    foreach(header IN LISTS headers)
        string(REGEX REPLACE "^\\+\\+\\+ b/([^\t ]+).*" "\\1" path "${header}")
        file(READ "${JUCE_DIR}/${path}" text)
        string(REPLACE "q9r-patch ${first_number}" "" text "${text}")
        file(WRITE "${WORK_DIR}/${path}" "${text}")
    endforeach()
endforeach()

q9r_missing_juce_patches("${WORK_DIR}" missing)
if(NOT missing STREQUAL first_name)
    message(FATAL_ERROR "a tree without the mark of ${first_name} is said to lack '${missing}'")
endif()
message(STATUS "ok: the patched tree carries every patch; a tree without ${first_name}'s mark lacks it alone")
