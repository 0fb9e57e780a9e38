# The game as a desktop installs it: the launcher entry, the AppStream metainfo, the launcher
# icon (drawn as SVG, rendered to PNG at the sizes desktops look for), the licences, a test
# that validates the entry and the metainfo, and CPack's Debian package.
include(GNUInstallDirs)

set(desktop_files ${PROJECT_SOURCE_DIR}/assets/desktop)
set(icon_svg ${desktop_files}/${KORRAVANE_APP_ID}.svg)

find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(icon_pngs)
foreach(size 16 22 24 32 48 64 128 256)
    set(png ${CMAKE_BINARY_DIR}/icons/${size}x${size}/${KORRAVANE_APP_ID}.png)
    add_custom_command(
        OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
        COMMAND ${RSVG_CONVERT} --width=${size} --height=${size} --output=${png} ${icon_svg}
        DEPENDS ${icon_svg}
        COMMENT "Rendering the ${size} px launcher icon"
        VERBATIM)
    list(APPEND icon_pngs ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(launcher_icons ALL DEPENDS ${icon_pngs})

install(FILES ${icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${desktop_files}/${KORRAVANE_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${desktop_files}/${KORRAVANE_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/assets/CREDITS.md
              ${PROJECT_SOURCE_DIR}/assets/fonts/LICENSE-ComicNeue.txt
              ${PROJECT_SOURCE_DIR}/assets/fonts/LICENSE-DejaVu.txt
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/korravane)

if(KORRAVANE_TESTS)
    find_program(DESKTOP_FILE_VALIDATE desktop-file-validate REQUIRED)
    find_program(APPSTREAMCLI appstreamcli REQUIRED)
    # Both checks in one test: sh gets the two programs and the two files as $0 to $3.
    add_test(NAME desktop_files_test
             COMMAND sh -c "\"$0\" \"$1\" && \"$2\" validate --no-net \"$3\""
                     ${DESKTOP_FILE_VALIDATE} ${desktop_files}/${KORRAVANE_APP_ID}.desktop
                     ${APPSTREAMCLI} ${desktop_files}/${KORRAVANE_APP_ID}.metainfo.xml)
endif()

# cpack -G DEB in a Release build directory makes korravane_<version>_<arch>.deb; its
# dependencies on shared libraries come from dpkg-shlibdeps (Debian's dpkg-dev).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korravane)
set(CPACK_PACKAGE_VENDOR "The Korravane team")
set(CPACK_PACKAGE_CONTACT "The Korravane team <team@korravane.example.org>")
set(CPACK_PACKAGE_HOMEPAGE_URL https://korravane.example.org)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "arcade game: steer a yellow box through a scrolling cave")
set(CPACK_PACKAGE_DESCRIPTION
    "A red ceiling scrolls towards you on every tick while you steer a small yellow box with\n"
    "the arrow keys over a brown floor. Steps forward earn points, crashes cost chances.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at the first beep rather than linked, so dpkg-shlibdeps cannot see it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcanberra0")
include(CPack)
