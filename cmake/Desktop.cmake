# What the app q9r brings besides its executable (which source/standalone
# installs): its manual page, and the menu entry, icons and AppStream metadata
# that desktops and software centres read from the freedesktop.org folders
# under the prefix. All of it is the component app, as the executable is. The
# menu entry's desktop ID, the icon's name and the AppStream ID are one
# reverse-DNS name, which AppStream requires of a desktop application.
set(Q9R_APP_ID "com.tolvenmark.Q9R")
set(Q9R_DESKTOP_SOURCE_DIR "${PROJECT_SOURCE_DIR}/packaging/desktop")
set(Q9R_DESKTOP_BUILD_DIR "${CMAKE_BINARY_DIR}/desktop")

# The metadata's release entry carries the project's version and date.
configure_file("${Q9R_DESKTOP_SOURCE_DIR}/${Q9R_APP_ID}.metainfo.xml.in"
    "${Q9R_DESKTOP_BUILD_DIR}/${Q9R_APP_ID}.metainfo.xml" @ONLY)

# The icon is drawn once, as SVG; the 256-pixel PNG, for the menus and docks
# that read no SVG, is rendered from it, into a temporary file and then
# renamed, so that a failed render leaves no PNG to be installed.
find_program(Q9R_RSVG_CONVERT rsvg-convert REQUIRED)
set(Q9R_ICON_SVG "${Q9R_DESKTOP_SOURCE_DIR}/${Q9R_APP_ID}.svg")
set(Q9R_ICON_PNG "${Q9R_DESKTOP_BUILD_DIR}/${Q9R_APP_ID}.png")
add_custom_command(OUTPUT "${Q9R_ICON_PNG}"
    COMMAND "${Q9R_RSVG_CONVERT}" --width 256 --height 256 --format png --output "${Q9R_ICON_PNG}.tmp" "${Q9R_ICON_SVG}"
    COMMAND "${CMAKE_COMMAND}" -E rename "${Q9R_ICON_PNG}.tmp" "${Q9R_ICON_PNG}"
    DEPENDS "${Q9R_ICON_SVG}"
    VERBATIM)

# The manual page, made as q9r-host's is (cmake/Install.cmake).
configure_file(docs/man/q9r.1.in "${CMAKE_BINARY_DIR}/man/q9r.1" @ONLY)
add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/man/q9r.1.gz"
    COMMAND "${Q9R_GZIP}" -9 -n -f -k "${CMAKE_BINARY_DIR}/man/q9r.1"
    DEPENDS "${CMAKE_BINARY_DIR}/man/q9r.1"
    VERBATIM)

add_custom_target(q9r_app_files ALL DEPENDS "${Q9R_ICON_PNG}" "${CMAKE_BINARY_DIR}/man/q9r.1.gz")

install(FILES "${CMAKE_BINARY_DIR}/man/q9r.1.gz"
    DESTINATION "${Q9R_INSTALL_MAN_DIR}"
    COMPONENT app)
install(FILES "${Q9R_DESKTOP_SOURCE_DIR}/${Q9R_APP_ID}.desktop"
    DESTINATION share/applications
    COMPONENT app)
install(FILES "${Q9R_ICON_SVG}"
    DESTINATION share/icons/hicolor/scalable/apps
    COMPONENT app)
install(FILES "${Q9R_ICON_PNG}"
    DESTINATION share/icons/hicolor/256x256/apps
    COMPONENT app)
install(FILES "${Q9R_DESKTOP_BUILD_DIR}/${Q9R_APP_ID}.metainfo.xml"
    DESTINATION share/metainfo
    COMPONENT app)
