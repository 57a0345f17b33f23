# The LV2 bundle Q9R.lv2: the same shared code as the VST3, wrapped by JUCE's
# LV2 client, with the Turtle files JUCE's helper writes at build time and our
# corrections to them.

# The plug-in's identity in every saved LV2 session and preset: it never
# changes. A urn, because the maker has no web address of its own and a urn
# depends on no domain. JUCE derives the URIs of the editor, the state and the
# parameters from it by appending ":UI", ":StateString", ":ratio" and so on.
set(Q9R_LV2_URI "urn:tolvenmark:q9r")

# Where `cmake --install` puts the bundle, relative to the prefix: /usr/lib/lv2
# is where LV2 hosts look for system-wide bundles on Debian (as with the VST3,
# not the multiarch library folder).
set(Q9R_INSTALL_LV2_DIR "lib/lv2")

# What the bundle's metadata says of the plug-in beside what JUCE writes: a
# description (JUCE repeats the name) and the licence, as in packaging/copyright.
set(Q9R_LV2_DESCRIPTION "Stereo compressor")
set(Q9R_LV2_LICENSE "http://spdx.org/licenses/AGPL-3.0-only")

# Called after juce_add_plugin(Q9R ... FORMATS ... LV2 LV2URI "${Q9R_LV2_URI}").
function(q9r_configure_lv2_bundle)
    # JUCE's LV2 client takes its URI from a macro that the Debian JUCE tree
    # defines as the plug-in's name when it is not yet defined, before JUCE's
    # generated header could define it: define it on the wrapper target itself.
    target_compile_definitions(Q9R_LV2 PRIVATE "JucePlugin_LV2URI=\"${Q9R_LV2_URI}\"")

    # Like the VST3, the library exports only its entry points, so it binds to
    # no other plug-in's code in the host's process.
    target_link_options(Q9R_LV2 PRIVATE
        "-Wl,--version-script=${PROJECT_SOURCE_DIR}/cmake/lv2-exports.map")
    set_property(TARGET Q9R_LV2 APPEND PROPERTY LINK_DEPENDS "${PROJECT_SOURCE_DIR}/cmake/lv2-exports.map")

    # JUCE's helper writes manifest.ttl, dsp.ttl and ui.ttl before this step
    # (its POST_BUILD step comes first); correct what it cannot know. A change to
    # the corrections links the bundle again, so the helper writes afresh.
    set_property(TARGET Q9R_LV2 APPEND PROPERTY LINK_DEPENDS "${PROJECT_SOURCE_DIR}/cmake/Lv2Metadata.cmake")
    add_custom_command(TARGET Q9R_LV2 POST_BUILD
        COMMAND "${CMAKE_COMMAND}"
            "-DBUNDLE_DIR=${Q9R_LV2_BUNDLE_DIR}"
            "-DPLUGIN_URI=${Q9R_LV2_URI}"
            "-DDESCRIPTION=${Q9R_LV2_DESCRIPTION}"
            "-DLICENSE_URI=${Q9R_LV2_LICENSE}"
            -P "${PROJECT_SOURCE_DIR}/cmake/Lv2Metadata.cmake"
        VERBATIM)

    # The bundle as the build made it: the library through install(TARGETS),
    # so that a package's stripped install strips it, and the Turtle files.
    install(TARGETS Q9R_LV2
        LIBRARY DESTINATION "${Q9R_INSTALL_LV2_DIR}/Q9R.lv2"
        COMPONENT lv2)
    install(DIRECTORY "${Q9R_LV2_BUNDLE_DIR}"
        DESTINATION "${Q9R_INSTALL_LV2_DIR}"
        COMPONENT lv2
        FILES_MATCHING PATTERN "*.ttl")
endfunction()

set(Q9R_LV2_BUNDLE_DIR "${CMAKE_BINARY_DIR}/Q9R_artefacts/$<CONFIG>/LV2/Q9R.lv2")

# Makes lv2-home in the current build folder, a home for programs of the build
# that host the built LV2 (run them with HOME set to it), and sets the
# variable `home_variable` to its path. JUCE's LV2 hosting reads every bundle in ~/.lv2
# besides the one it is given, and keeps the first copy of a plug-in it reads,
# so with the user's own home a copy of Q9R.lv2 installed there could hide
# the one just built. The bundles named after BUNDLES are linked into the
# home's .lv2, as an installed setup has them beside the plug-in.
function(q9r_private_lv2_home home_variable)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "BUNDLES")
    set(dir "${CMAKE_CURRENT_BINARY_DIR}/lv2-home")
    file(MAKE_DIRECTORY "${dir}/.lv2")
    foreach(bundle IN LISTS arg_BUNDLES)
        get_filename_component(bundle_name "${bundle}" NAME)
        file(CREATE_LINK "${bundle}" "${dir}/.lv2/${bundle_name}" SYMBOLIC)
    endforeach()
    set(${home_variable} "${dir}" PARENT_SCOPE)
endfunction()
