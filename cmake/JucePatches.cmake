# Which patches in patches/juce a JUCE tree lacks, read from the patched
# source itself: each patch marks a comment it adds with "q9r-patch NNNN"
# (its number), and every file it marks must hold that mark. Usable in a
# project and in script mode.
set(Q9R_JUCE_PATCH_DIR "${CMAKE_CURRENT_LIST_DIR}/../patches/juce")

# Sets `result` to the names of the patches that `juce_dir` lacks, in order.
function(q9r_missing_juce_patches juce_dir result)
    file(GLOB juce_patches "${Q9R_JUCE_PATCH_DIR}/*.patch")
    list(SORT juce_patches)
    set(missing "")
    foreach(juce_patch IN LISTS juce_patches)
        get_filename_component(patch_name "${juce_patch}" NAME)
        string(SUBSTRING "${patch_name}" 0 4 patch_number)
        set(mark "q9r-patch ${patch_number}")
        # Only file headers and lines carrying the mark: no line of code, whose
        # semicolons would split it in a CMake list.
        file(STRINGS "${juce_patch}" patch_lines REGEX "^\\+\\+\\+ b/|${mark}")
        set(patched_file "")
        set(marked_files "")
        foreach(line IN LISTS patch_lines)
            if(line MATCHES "^\\+\\+\\+ b/([^\t ]+)")
                set(patched_file "${CMAKE_MATCH_1}")
            elseif(line MATCHES "^\\+" AND patched_file)
                list(APPEND marked_files "${patched_file}")
            endif()
        endforeach()
        if(NOT marked_files)
            message(FATAL_ERROR "patches/juce/${patch_name} adds no comment marked \"${mark}\"")
        endif()
        foreach(marked_file IN LISTS marked_files)
            set(found "")
            if(EXISTS "${juce_dir}/${marked_file}")
                file(STRINGS "${juce_dir}/${marked_file}" found REGEX "${mark}")
            endif()
            if(NOT found)
                list(APPEND missing "${patch_name}")
                break()
            endif()
        endforeach()
    endforeach()
    set(${result} "${missing}" PARENT_SCOPE)
endfunction()
