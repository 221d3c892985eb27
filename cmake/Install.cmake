# What `cmake --install` lays out: the binaries in bin/, the content and the UI font in
# share/tarvo/ (the binary finds them relative to itself), and with the window build a desktop entry
# and the icon, drawn at build time by the game's own picture shader.

install(TARGETS tarvo tarvo-headless RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The window module, which tarvo loads only to open a window.
if(TARGET tarvo_window)
  install(TARGETS tarvo_window LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/tarvo)
endif()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/content/ DESTINATION ${CMAKE_INSTALL_DATADIR}/tarvo/content)

# The UI font goes with the game, so an installed copy keeps its look without the font package.
set(TARVO_FONT_FILE /usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf CACHE FILEPATH
    "The bold rounded UI font installed with the game")
if(TARGET tarvo_platform_sdl)
  if(EXISTS ${TARVO_FONT_FILE})
    install(FILES ${TARVO_FONT_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/tarvo/fonts
            RENAME Comfortaa-Bold.ttf)
    # The font's licence travels with it.
    set(licence /usr/share/doc/fonts-comfortaa/copyright)
    if(EXISTS ${licence})
      install(FILES ${licence} DESTINATION ${CMAKE_INSTALL_DATADIR}/tarvo/fonts RENAME Comfortaa.copyright)
    endif()
  else()
    message(WARNING "${TARVO_FONT_FILE} is missing (Debian package fonts-comfortaa): the installed game "
                    "will use the system's fonts")
  endif()
endif()

if(TARGET tarvo_icon AND NOT CMAKE_CROSSCOMPILING)
  set(icon_sizes 48 64 128 256 512)
  set(icon_dir ${CMAKE_BINARY_DIR}/icons)
  set(icon_files "")
  foreach(size ${icon_sizes})
    list(APPEND icon_files ${icon_dir}/tarvo-${size}.png)
  endforeach()
  add_custom_command(OUTPUT ${icon_files}
    COMMAND tarvo_icon ${icon_dir} ${icon_sizes}
    DEPENDS tarvo_icon
    COMMENT "Drawing the desktop icon")
  add_custom_target(tarvo_icons ALL DEPENDS ${icon_files})
  foreach(size ${icon_sizes})
    install(FILES ${icon_dir}/tarvo-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME tarvo.png)
  endforeach()
  install(FILES ${PROJECT_SOURCE_DIR}/cmake/tarvo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
endif()
