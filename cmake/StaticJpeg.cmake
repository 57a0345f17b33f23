# JUCE's image loaders link the system's libjpeg, whose soname differs between
# distributions: libjpeg.so.62 on Debian, libjpeg.so.8 on Ubuntu, Arch and
# Fedora. A plug-in that names either fails to load on the others. Debian's
# static libjpeg-turbo (from libjpeg-dev, position-independent) is linked in
# its place; the export maps keep its symbols inside each module. Nothing of
# ours decodes a JPEG: this only keeps JUCE's loader whole.
#
# Depends on JUCE's pkg-config target for its image libraries; a JUCE that
# renames it or stops naming libjpeg there stops the configure here.
find_library(Q9R_LIBJPEG_STATIC NAMES libjpeg.a REQUIRED)

set(image_target pkgconfig_JUCE_IMG_LINUX_DEPS)
if(NOT TARGET ${image_target})
    message(FATAL_ERROR "JUCE has no ${image_target} target to link libjpeg statically through")
endif()
get_target_property(image_libraries ${image_target} INTERFACE_LINK_LIBRARIES)
set(linked_statically FALSE)
set(replaced_libraries)
foreach(library IN LISTS image_libraries)
    get_filename_component(library_name "${library}" NAME)
    if(library_name MATCHES "^libjpeg\\.so" OR library STREQUAL "jpeg")
        set(library "${Q9R_LIBJPEG_STATIC}")
        set(linked_statically TRUE)
    endif()
    list(APPEND replaced_libraries "${library}")
endforeach()
if(NOT linked_statically)
    message(FATAL_ERROR "JUCE's image libraries (${image_libraries}) name no libjpeg to replace")
endif()
set_target_properties(${image_target} PROPERTIES INTERFACE_LINK_LIBRARIES "${replaced_libraries}")
