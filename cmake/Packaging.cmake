# The game as a desktop installs it: the launcher entry, the AppStream metainfo, the launcher
# icon (drawn as SVG, with PNG copies at the sizes desktops look for), the licences, the tests
# of those files, and CPack's Debian package.
include(GNUInstallDirs)
# Folders made by the installation get these whatever the umask, as Debian wants them.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(desktop_files ${PROJECT_SOURCE_DIR}/assets/desktop)
set(icon_svg ${desktop_files}/${KORRAVANE_APP_ID}.svg)

# The PNG copies are committed (tools/render-icons.sh draws them): building and installing
# then needs no SVG renderer, and every build carries the same bytes.
foreach(size 16 22 24 32 48 64 128 256)
    install(FILES ${desktop_files}/icons/${size}x${size}/${KORRAVANE_APP_ID}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${desktop_files}/${KORRAVANE_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The game goes where Debian puts games, /usr/games, which is on a login's PATH.
install(TARGETS korravane RUNTIME DESTINATION games)

# The launcher entry starts the game by its installed path, which a desktop session's PATH may
# not reach: the path is written in at install time, where the prefix is known (CPack's /usr,
# or cmake --install --prefix).
set(desktop_entry ${KORRAVANE_APP_ID}.desktop)
install(CODE "set(desktop_entry_source \"${desktop_files}/${desktop_entry}\")
              set(desktop_entry_written \"${CMAKE_BINARY_DIR}/install/${desktop_entry}\")")
install(CODE [[
    file(READ "${desktop_entry_source}" entry)
    string(REPLACE "\nExec=korravane\n" "\nExec=${CMAKE_INSTALL_PREFIX}/games/korravane\n"
           entry "${entry}")
    file(WRITE "${desktop_entry_written}" "${entry}")
]])
install(FILES ${CMAKE_BINARY_DIR}/install/${desktop_entry}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The manual page and the Debian changelog go compressed, as Debian has them: gzip -9n stores
# neither the file's name nor its time, so every build gives the same bytes.
function(korravane_gzipped source gzipped)
    add_custom_command(OUTPUT ${gzipped}
        COMMAND sh -c "gzip -9n --stdout \"$0\" > \"$1\"" ${source} ${gzipped}
        DEPENDS ${source}
        COMMENT "Compressing ${source}"
        VERBATIM)
endfunction()
set(man_page ${CMAKE_BINARY_DIR}/install/korravane.6.gz)
set(debian_changelog ${CMAKE_BINARY_DIR}/install/changelog.Debian.gz)
korravane_gzipped(${PROJECT_SOURCE_DIR}/docs/korravane.6 ${man_page})
korravane_gzipped(${PROJECT_SOURCE_DIR}/assets/debian/changelog ${debian_changelog})
add_custom_target(compressed_docs ALL DEPENDS ${man_page} ${debian_changelog})
install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
# The copyright file holds every licence (Debian's machine-readable format); the credits say
# where each picture and font comes from.
install(FILES ${PROJECT_SOURCE_DIR}/assets/debian/copyright ${debian_changelog}
              ${PROJECT_SOURCE_DIR}/assets/CREDITS.md
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/korravane)

if(BUILD_TESTING)
    korravane_require_test_tool(desktop-file-utils
        find_program DESKTOP_FILE_VALIDATE desktop-file-validate)
    korravane_require_test_tool(appstream find_program APPSTREAMCLI appstreamcli)
    # Both checks in one test: sh gets the two programs and the two files as $0 to $3.
    add_test(NAME desktop_files_test
             COMMAND sh -c "\"$0\" \"$1\" && \"$2\" validate --no-net \"$3\""
                     ${DESKTOP_FILE_VALIDATE} ${desktop_files}/${KORRAVANE_APP_ID}.desktop
                     ${APPSTREAMCLI} ${desktop_files}/${KORRAVANE_APP_ID}.metainfo.xml)
    # The committed PNG copies of the icon are what its drawing renders to today.
    korravane_require_test_tool(librsvg2-bin find_program RSVG_CONVERT rsvg-convert)
    korravane_require_test_tool(imagemagick find_program IMAGEMAGICK_COMPARE compare)
    add_test(NAME launcher_icons_test
             COMMAND bash ${PROJECT_SOURCE_DIR}/tools/render-icons.sh --check)
endif()

# cpack -G DEB in a Release build directory makes korravane_<version>_<arch>.deb (for players:
# tools/build-package.sh, which adds Debian's hardening flags and a fixed time); its
# dependencies on shared libraries come from dpkg-shlibdeps (Debian's dpkg-dev). The package's
# version is the Debian changelog's latest, which must be this version's.
file(STRINGS ${PROJECT_SOURCE_DIR}/assets/debian/changelog changelog_top LIMIT_COUNT 1)
if(NOT changelog_top MATCHES "^korravane \\((${PROJECT_VERSION})-([0-9]+)\\) ")
    message(FATAL_ERROR "assets/debian/changelog: the latest entry is not for version "
                        "${PROJECT_VERSION}; add one for it (the entry's first line reads "
                        "korravane (${PROJECT_VERSION}-1) ...)")
endif()
set(debian_revision ${CMAKE_MATCH_2})
# A package built on Debian depends on that release's Qt and libraries, so its version names the
# release, as Debian's own updates for a release do: 1.0.0-1+deb12 on Debian 12, +deb13 on 13.
cmake_host_system_information(RESULT os_id QUERY DISTRIB_ID)
cmake_host_system_information(RESULT os_version QUERY DISTRIB_VERSION_ID)
if(os_id STREQUAL "debian" AND os_version MATCHES "^[0-9]+$")
    string(APPEND debian_revision "+deb${os_version}")
endif()
set(CPACK_DEBIAN_PACKAGE_RELEASE ${debian_revision})
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korravane)
set(CPACK_PACKAGE_VENDOR "The Korravane team")
set(CPACK_PACKAGE_CONTACT "The Korravane team <team@korravane.example.org>")
set(CPACK_PACKAGE_HOMEPAGE_URL https://korravane.example.org)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "arcade game: steer a yellow box through a scrolling cave")
# One string, its lines as the package shows them.
set(CPACK_PACKAGE_DESCRIPTION "\
A red ceiling scrolls towards you on every tick while you steer a small
yellow box with the arrow keys over a brown floor. Steps forward earn
points, crashes cost chances.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at the first beep rather than linked, so dpkg-shlibdeps cannot see it. It brings the
# sound theme whose "bell" the beep plays (sound-theme-freedesktop, a dependency of its own),
# and plays to ALSA's default device, which a desktop running PulseAudio or PipeWire hands to
# its sound server.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcanberra0")
include(CPack)
