# What Debian asks of every package: the copyright file and the changelog, compressed without a time stamp. The
# changelog's newest entry is this release, its version and date the project's.
install(FILES data/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The entry's date as Debian writes it ("Thu, 17 Dec 2026 00:00:00 +0000"): date(1) reads the release day, in UTC,
# and refuses a day that does not exist.
find_program(DATE date REQUIRED)
execute_process(COMMAND ${DATE} --utc --rfc-email --date ${TIDEWICK_RELEASE_DATE}
                OUTPUT_VARIABLE tidewick_changelog_date OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
configure_file(data/changelog.in ${CMAKE_BINARY_DIR}/changelog @ONLY)
find_program(GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/changelog.gz
                   COMMAND ${GZIP} -9 --no-name --keep --force ${CMAKE_BINARY_DIR}/changelog
                   DEPENDS ${CMAKE_BINARY_DIR}/changelog VERBATIM)
add_custom_target(tidewick_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package, built by `cpack -G DEB` in the build tree from the install rules above. It installs under
# /usr whatever CMAKE_INSTALL_PREFIX says, and carries the service address the build was configured with.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tidewick)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Tidewick developers <developers@tidewick.app>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop companion for the Tidewick assistant")
# Lines of at most 80 columns: cpack does not wrap them.
set(CPACK_PACKAGE_DESCRIPTION "\
Tidewick shows the Tidewick assistant's web application in a window of its own
and today's tasks in the panel's tray, most urgent first; each task can be
handed to the assistant's chat or marked done. A hot key of your choice
(Alt+Space by default) shows or hides the window, and tidewick://join/ links
open the service's join page.")
set(CPACK_INSTALL_PREFIX /usr)
# The install rules then see /usr as their prefix (the launcher entry names /usr/bin/tidewick) and stage under
# DESTDIR.
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://tidewick.app/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded modules, which no library links against: TLS for the web view and the task requests comes from GIO's
# module, and the menus' check marks and the theme's other symbolic icons are SVG, drawn by gdk-pixbuf's SVG loader
# (GTK only recommends it).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "glib-networking, librsvg2-common")
# Spell checking as the user types needs a dictionary: English's where the user's languages have none; those of
# the languages Tidewick speaks, or any other, where the user wants them. The texts and the service's pages use
# emoji, which a fresh Debian draws as boxes without a colour emoji font.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "hunspell-en-us, fonts-noto-color-emoji")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "hunspell-de-de, hunspell-fr, hunspell-dictionary")
include(CPack)
