# Desktop integration: the launcher entry (which routes tidewick: links to the program), the AppStream metadata
# and the icon, as SVG and as PNG at the sizes panels and menus ask for.

# The launcher names the program by its full path, which is settled only when installing: cpack installs under
# /usr while `cmake --install` uses CMAKE_INSTALL_PREFIX or --prefix. The entry is written then, one copy per
# prefix so that two installs at once do not share a file.
if(IS_ABSOLUTE "${CMAKE_INSTALL_BINDIR}")
  set(tidewick_exec_expression "${CMAKE_INSTALL_BINDIR}/tidewick")
else()
  set(tidewick_exec_expression "\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/tidewick")
endif()
install(CODE "
  set(TIDEWICK_EXEC \"${tidewick_exec_expression}\")
  string(MD5 prefix_key \"\${CMAKE_INSTALL_PREFIX}\")
  set(entry \"${CMAKE_BINARY_DIR}/desktop-entry/\${prefix_key}/app.tidewick.Tidewick.desktop\")
  configure_file(\"${PROJECT_SOURCE_DIR}/data/app.tidewick.Tidewick.desktop.in\" \"\${entry}\" @ONLY)
  file(INSTALL \"\${entry}\" DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\")
")

# The newest release is the one being built.
configure_file(data/app.tidewick.Tidewick.metainfo.xml.in ${CMAKE_BINARY_DIR}/app.tidewick.Tidewick.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/app.tidewick.Tidewick.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

set(tidewick_icon ${PROJECT_SOURCE_DIR}/data/app.tidewick.Tidewick.svg)
install(FILES ${tidewick_icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# Rendered from the SVG at build time, so the one drawing stays the source of every size.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(tidewick_icon_pngs)
foreach(size 16 22 24 32 48 64 128 256)
  set(folder ${CMAKE_BINARY_DIR}/icons/${size}x${size})
  add_custom_command(OUTPUT ${folder}/app.tidewick.Tidewick.png
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
                     COMMAND ${RSVG_CONVERT} --width ${size} --height ${size} --output
                             ${folder}/app.tidewick.Tidewick.png ${tidewick_icon}
                     DEPENDS ${tidewick_icon} VERBATIM)
  list(APPEND tidewick_icon_pngs ${folder}/app.tidewick.Tidewick.png)
  install(FILES ${folder}/app.tidewick.Tidewick.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(tidewick_icons ALL DEPENDS ${tidewick_icon_pngs})
