# Translations through gettext: the catalogues of po/LINGUAS compiled where the program looks for them
# (<prefix>/share/locale beside <prefix>/bin, the build tree included), and the desktop entry's and the AppStream
# metadata's templates filled in with their translations. `tools/translations.py` makes the template and checks the
# catalogues (the CTest test "translations").

find_program(MSGFMT msgfmt REQUIRED)
set(tidewick_po ${PROJECT_SOURCE_DIR}/po)
file(STRINGS ${tidewick_po}/LINGUAS tidewick_linguas_lines REGEX "^[^#]")
string(REPLACE " " ";" tidewick_languages "${tidewick_linguas_lines}")
set(tidewick_po_files)
foreach(language IN LISTS tidewick_languages)
  list(APPEND tidewick_po_files ${tidewick_po}/${language}.po)
endforeach()

set(tidewick_translated)
foreach(language IN LISTS tidewick_languages)
  set(folder ${CMAKE_BINARY_DIR}/share/locale/${language}/LC_MESSAGES)
  add_custom_command(OUTPUT ${folder}/tidewick.mo
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
                     COMMAND ${MSGFMT} --check -o ${folder}/tidewick.mo ${tidewick_po}/${language}.po
                     DEPENDS ${tidewick_po}/${language}.po VERBATIM)
  list(APPEND tidewick_translated ${folder}/tidewick.mo)
  # The program reads <prefix>/share/locale, as it reads <prefix>/share/tidewick/info.json.
  install(FILES ${folder}/tidewick.mo DESTINATION share/locale/${language}/LC_MESSAGES)
endforeach()

# The desktop entry's template with a Name[de]=... line beside each translated key; the program's path is still
# filled in when installing (DesktopFiles.cmake).
set(tidewick_desktop_template ${CMAKE_BINARY_DIR}/desktop-entry/app.tidewick.Tidewick.desktop.in)
add_custom_command(OUTPUT ${tidewick_desktop_template}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/desktop-entry
                   COMMAND ${MSGFMT} --desktop --template=${PROJECT_SOURCE_DIR}/data/app.tidewick.Tidewick.desktop.in
                           -d ${tidewick_po} -o ${tidewick_desktop_template}
                   DEPENDS ${PROJECT_SOURCE_DIR}/data/app.tidewick.Tidewick.desktop.in ${tidewick_po}/LINGUAS
                           ${tidewick_po_files} VERBATIM)
list(APPEND tidewick_translated ${tidewick_desktop_template})

# The AppStream metadata: the release filled in now, then an xml:lang copy beside each translated element, by the
# extraction rules of po/its that made the template.
configure_file(${PROJECT_SOURCE_DIR}/data/app.tidewick.Tidewick.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/metainfo/app.tidewick.Tidewick.metainfo.xml.in @ONLY)
set(tidewick_metainfo ${CMAKE_BINARY_DIR}/app.tidewick.Tidewick.metainfo.xml)
add_custom_command(OUTPUT ${tidewick_metainfo}
                   COMMAND ${CMAKE_COMMAND} -E env GETTEXTDATADIRS=${tidewick_po}
                           ${MSGFMT} --xml -L TidewickMetaInfo
                           --template=${CMAKE_BINARY_DIR}/metainfo/app.tidewick.Tidewick.metainfo.xml.in
                           -d ${tidewick_po} -o ${tidewick_metainfo}
                   DEPENDS ${CMAKE_BINARY_DIR}/metainfo/app.tidewick.Tidewick.metainfo.xml.in ${tidewick_po}/LINGUAS
                           ${tidewick_po_files} ${tidewick_po}/its/tidewick-metainfo.its
                           ${tidewick_po}/its/tidewick-metainfo.loc VERBATIM)
list(APPEND tidewick_translated ${tidewick_metainfo})
add_custom_target(tidewick_translations ALL DEPENDS ${tidewick_translated})

# For translators: `cmake --build build --target tidewick_pot` writes po/tidewick.pot from the sources, the
# desktop entry and the metadata; tidewick_update_po also merges it into every catalogue.
add_custom_target(tidewick_pot COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/translations.py pot
                  VERBATIM)
add_custom_target(tidewick_update_po COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/translations.py update
                  VERBATIM)
