# The page: tarvo.html (from shell.html), tarvo.js, tarvo.wasm and tarvo.data, the content and the
# UI font packed at the paths the game reads them from.
target_sources(tarvo PRIVATE WebRunner.cpp WindowSession.cpp PerformanceOverlay.cpp)
target_link_libraries(tarvo PRIVATE tarvo_platform_sdl)
set(TARVO_WEB_FONT "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf" CACHE FILEPATH "The UI font packed into the page")
set_target_properties(tarvo PROPERTIES SUFFIX ".html")
target_link_options(tarvo PRIVATE
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=64MB
  -sEXIT_RUNTIME=0
  -sMINIFY_HTML=0
  # What SDL2's audio needs from emscripten's library; its resume waits for the page's first gesture.
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_CURRENT_SOURCE_DIR}/web/sdl-library-functions.json
  -sEXPORTED_RUNTIME_METHODS=[FS,callMain,UTF8ToString]
  -sEXPORTED_FUNCTIONS=[_main,_tarvo_quit]
  -lidbfs.js
  "SHELL:--shell-file ${CMAKE_CURRENT_SOURCE_DIR}/web/shell.html"
  "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/content@/content"
  "SHELL:--preload-file ${TARVO_WEB_FONT}@${TARVO_WEB_FONT}")
# The packed content is made at link time: a changed content file links the page again.
file(GLOB_RECURSE web_content CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/content/*)
set_property(TARGET tarvo APPEND PROPERTY LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/web/shell.html ${web_content})
