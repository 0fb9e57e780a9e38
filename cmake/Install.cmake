# What installing the game puts on a system, where a desktop and Debian look for it: the game,
# its launcher entry, the launcher icon (drawn as SVG, with PNG copies at the sizes desktops
# look for), the AppStream metainfo, the manual page and the assets' credits; and the unit test
# of the launcher files. debian/ packages exactly this.
include(GNUInstallDirs)
# Folders made by the installation get these whatever the umask, as Debian wants them.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(desktop_files ${PROJECT_SOURCE_DIR}/assets/desktop)

# The game goes where Debian puts games, <prefix>/games, which is on a login's PATH.
install(TARGETS korravane RUNTIME DESTINATION games)

# The PNG copies are committed (tools/render-icons.sh draws them): building and installing
# then needs no SVG renderer, and every build carries the same bytes.
foreach(size 16 22 24 32 48 64 128 256)
    install(FILES ${desktop_files}/icons/${size}x${size}/${KORRAVANE_APP_ID}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${desktop_files}/${KORRAVANE_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${desktop_files}/${KORRAVANE_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The launcher entry starts the game by its installed path, which a desktop session's PATH may
# not reach: the path is written in at install time, where the prefix is known (/usr for the
# package, or cmake --install --prefix).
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

install(FILES ${PROJECT_SOURCE_DIR}/docs/korravane.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
# Where each picture and font comes from, beside the licences a package installs.
install(FILES ${PROJECT_SOURCE_DIR}/assets/CREDITS.md
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/korravane)

if(BUILD_TESTING)
    korravane_require_test_tool(desktop-file-utils
        find_program DESKTOP_FILE_VALIDATE desktop-file-validate)
    korravane_require_test_tool(appstream find_program APPSTREAMCLI appstreamcli)
    # Both checks in one test: sh gets the two programs and the two files as $0 to $3.
    add_test(NAME desktop_files_test
             COMMAND sh -c "\"$0\" \"$1\" && \"$2\" validate --no-net \"$3\""
                     ${DESKTOP_FILE_VALIDATE} ${desktop_files}/${desktop_entry}
                     ${APPSTREAMCLI} ${desktop_files}/${KORRAVANE_APP_ID}.metainfo.xml)
endif()
