# "Thu, 17 Dec 2026 00:00:00 +0000", the changelog's form of the ISO date `iso_date` ("2026-12-17").
function(tidewick_changelog_date iso_date out)
  if(NOT iso_date MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
    message(FATAL_ERROR "A release date is YYYY-MM-DD, not \"${iso_date}\"")
  endif()
  set(year ${CMAKE_MATCH_1})
  set(day ${CMAKE_MATCH_3})
  # "1" in front keeps math() from reading "08" as anything but eight.
  math(EXPR month "1${CMAKE_MATCH_2} - 101")
  math(EXPR day_number "1${day} - 100")
  # The day of the week by Sakamoto's method: a fixed offset per month, the year counted from March.
  set(month_offsets 0 3 2 5 0 3 5 1 4 6 2 4)
  list(GET month_offsets ${month} offset)
  set(y ${year})
  if(month LESS 2)
    math(EXPR y "${y} - 1")
  endif()
  math(EXPR weekday "(${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + ${offset} + ${day_number}) % 7")
  set(weekdays Sun Mon Tue Wed Thu Fri Sat)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(GET weekdays ${weekday} weekday_name)
  list(GET months ${month} month_name)
  set(${out} "${weekday_name}, ${day} ${month_name} ${year} 00:00:00 +0000" PARENT_SCOPE)
endfunction()

# What Debian asks of every package: the copyright file and the changelog, compressed without a time stamp. The
# changelog's newest entry is this release, its version and date the project's.
install(FILES data/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
tidewick_changelog_date(${TIDEWICK_RELEASE_DATE} tidewick_changelog_date)
configure_file(data/changelog.in ${CMAKE_BINARY_DIR}/changelog @ONLY)
find_program(GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/changelog.gz
                   COMMAND ${GZIP} -9 --no-name --stdout ${CMAKE_BINARY_DIR}/changelog > ${CMAKE_BINARY_DIR}/changelog.gz
                   DEPENDS ${CMAKE_BINARY_DIR}/changelog)
add_custom_target(tidewick_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package, built by `cpack -G DEB` in the build tree from the install rules above. It installs under
# /usr whatever CMAKE_INSTALL_PREFIX says, and carries the service address the build was configured with.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tidewick)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Tidewick developers")
set(CPACK_PACKAGE_CONTACT "The Tidewick developers <developers@tidewick.app>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop companion for the Tidewick assistant")
# Lines of at most 80 columns: cpack does not wrap them.
set(CPACK_PACKAGE_DESCRIPTION "\
Tidewick shows the Tidewick assistant's web application in a window of its own
and today's tasks in the panel's tray, most urgent first; each task can be
handed to the assistant's chat or marked done. A hot key of your choice
(Alt+Space by default) shows or hides the window, and tidewick://join/ links
open the service's join page.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
# The install rules then see /usr as their prefix (the launcher entry names /usr/bin/tidewick) and stage under
# DESTDIR.
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://tidewick.app/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# TLS for the web view and the task requests comes from GIO's module, which no library links against.
set(CPACK_DEBIAN_PACKAGE_DEPENDS glib-networking)
# Spell checking as the user types needs a dictionary: English's where the user's languages have none; those of
# the languages Tidewick speaks, or any other, where the user wants them.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS hunspell-en-us)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "hunspell-de-de, hunspell-fr, hunspell-dictionary")
include(CPack)
