# One warning set for all of our own code: JUCE's recommended warning flags,
# optionally with -Werror.
#
# The flags go on our source files, not on the targets, because the plug-in's
# shared code and the hosting library also compile JUCE's module sources: their
# compile lines stay as they are, so a warning inside JUCE cannot fail the build
# and their objects keep coming from the compiler cache. JUCE's module folder is
# a system include directory for our files, so warnings in its headers (and in
# the SDKs it carries) stay out of our set too.

option(Q9R_WARNINGS_AS_ERRORS "Treat warnings in our own code as errors" OFF)

# Adds the warning set to every source file of `target` that lives in this
# project's source tree (generated files and JUCE's modules are left alone).
function(q9r_apply_warnings target)
    get_target_property(target_sources ${target} SOURCES)
    get_target_property(target_source_dir ${target} SOURCE_DIR)

    set(warning_options
        "$<TARGET_PROPERTY:juce::juce_recommended_warning_flags,INTERFACE_COMPILE_OPTIONS>"
        "-isystem${Q9R_JUCE_DIR}/modules"
        "-isystem${Q9R_VST3_SDK_DIR}")
    if(Q9R_WARNINGS_AS_ERRORS)
        list(APPEND warning_options -Werror)
    endif()

    foreach(source IN LISTS target_sources)
        if(source MATCHES "^\\$<")
            continue()
        endif()
        get_filename_component(source_path "${source}" ABSOLUTE BASE_DIR "${target_source_dir}")
        string(FIND "${source_path}" "${PROJECT_SOURCE_DIR}/" in_project)
        string(FIND "${source_path}" "${PROJECT_BINARY_DIR}/" in_build)
        string(FIND "${source_path}" "${Q9R_JUCE_DIR}/" in_juce)
        if(in_project EQUAL 0 AND NOT in_build EQUAL 0 AND NOT in_juce EQUAL 0)
            set_property(SOURCE "${source_path}" TARGET_DIRECTORY ${target}
                APPEND PROPERTY COMPILE_OPTIONS ${warning_options})
        endif()
    endforeach()
endfunction()
