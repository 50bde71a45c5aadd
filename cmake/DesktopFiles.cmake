# Desktop integration: the launcher entry (which routes tidewick: links to the program and offers its actions), the
# AppStream metadata, the icon, as SVG and as PNG at the sizes panels and menus ask for, and the manual page.

# The launcher names the program by its full path, which is settled only when installing: cpack installs under
# /usr while `cmake --install` uses CMAKE_INSTALL_PREFIX or --prefix. The entry is written then, one copy per
# prefix so that two installs at once do not share a file, from the template that the build has filled in with
# the translations (Translations.cmake).
if(IS_ABSOLUTE "${CMAKE_INSTALL_BINDIR}")
  set(tidewick_exec_expression "${CMAKE_INSTALL_BINDIR}/tidewick")
else()
  set(tidewick_exec_expression "\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/tidewick")
endif()
install(CODE "
  set(TIDEWICK_EXEC \"${tidewick_exec_expression}\")
  string(MD5 prefix_key \"\${CMAKE_INSTALL_PREFIX}\")
  set(entry \"${CMAKE_BINARY_DIR}/desktop-entry/\${prefix_key}/app.tidewick.Tidewick.desktop\")
  configure_file(\"${tidewick_desktop_template}\" \"\${entry}\" @ONLY)
  file(INSTALL \"\${entry}\" DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\")
")

# The newest release is the one being built (Translations.cmake fills it in, with the translations).
install(FILES ${tidewick_metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

set(tidewick_icon ${PROJECT_SOURCE_DIR}/data/app.tidewick.Tidewick.svg)
install(FILES ${tidewick_icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# Rendered from the SVG at build time, so the one drawing stays the source of every size. The build tree holds the
# icons where an install puts them, in share/icons beside bin/: the program names that folder to panels as its tray
# icon's theme path, and draws its badge icons from the SVG there.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(tidewick_build_icons ${CMAKE_BINARY_DIR}/share/icons/hicolor)
add_custom_command(OUTPUT ${tidewick_build_icons}/scalable/apps/app.tidewick.Tidewick.svg
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${tidewick_build_icons}/scalable/apps
                   COMMAND ${CMAKE_COMMAND} -E copy ${tidewick_icon}
                           ${tidewick_build_icons}/scalable/apps/app.tidewick.Tidewick.svg
                   DEPENDS ${tidewick_icon} VERBATIM)
set(tidewick_icon_files ${tidewick_build_icons}/scalable/apps/app.tidewick.Tidewick.svg)
foreach(size 16 22 24 32 48 64 128 256)
  set(folder ${tidewick_build_icons}/${size}x${size}/apps)
  add_custom_command(OUTPUT ${folder}/app.tidewick.Tidewick.png
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
                     COMMAND ${RSVG_CONVERT} --width ${size} --height ${size} --output
                             ${folder}/app.tidewick.Tidewick.png ${tidewick_icon}
                     DEPENDS ${tidewick_icon} VERBATIM)
  list(APPEND tidewick_icon_files ${folder}/app.tidewick.Tidewick.png)
  install(FILES ${folder}/app.tidewick.Tidewick.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(tidewick_icons ALL DEPENDS ${tidewick_icon_files})

# The manual page, written by hand beside the usage text, compressed without a time stamp as Debian asks.
find_program(GZIP gzip REQUIRED)
configure_file(${PROJECT_SOURCE_DIR}/data/tidewick.1.in ${CMAKE_BINARY_DIR}/man/tidewick.1 @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/man/tidewick.1.gz
                   COMMAND ${GZIP} -9 --no-name --keep --force ${CMAKE_BINARY_DIR}/man/tidewick.1
                   DEPENDS ${CMAKE_BINARY_DIR}/man/tidewick.1 VERBATIM)
add_custom_target(tidewick_manual ALL DEPENDS ${CMAKE_BINARY_DIR}/man/tidewick.1.gz)
install(FILES ${CMAKE_BINARY_DIR}/man/tidewick.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The settings schema (the hot key). Installed as XML: Debian's glib package compiles /usr/share/glib-2.0/schemas
# through its dpkg trigger when a package drops a schema there, and `cmake --install` compiles the folder itself
# (not when staging under DESTDIR, as cpack does). The build tree holds its own compiled copy where an install puts
# it, in share/glib-2.0/schemas beside bin/, which the program looks in first.
find_program(GLIB_COMPILE_SCHEMAS glib-compile-schemas REQUIRED)
set(tidewick_schema ${PROJECT_SOURCE_DIR}/data/app.tidewick.Tidewick.gschema.xml)
set(tidewick_build_schemas ${CMAKE_BINARY_DIR}/share/glib-2.0/schemas)
add_custom_command(OUTPUT ${tidewick_build_schemas}/gschemas.compiled
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${tidewick_build_schemas}
                   COMMAND ${CMAKE_COMMAND} -E copy ${tidewick_schema} ${tidewick_build_schemas}/
                   COMMAND ${GLIB_COMPILE_SCHEMAS} --strict ${tidewick_build_schemas}
                   DEPENDS ${tidewick_schema} VERBATIM)
add_custom_target(tidewick_schemas ALL DEPENDS ${tidewick_build_schemas}/gschemas.compiled)
install(FILES ${tidewick_schema} DESTINATION ${CMAKE_INSTALL_DATADIR}/glib-2.0/schemas)
install(CODE "
  if(NOT DEFINED ENV{DESTDIR} OR \"\$ENV{DESTDIR}\" STREQUAL \"\")
    execute_process(COMMAND \"${GLIB_COMPILE_SCHEMAS}\" \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/glib-2.0/schemas\")
  endif()
")
