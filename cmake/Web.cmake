# The browser build (emcmake). Emscripten's own ports download from the internet, so SDL2, Bullet and
# FreeType come prebuilt from Debian's sources (scripts/web.sh builds them into TARVO_WEB_DEPS), and the
# header-only libraries are Debian's, copied there beside them.
set(TARVO_WEB_DEPS "" CACHE PATH "Prefix with the web builds of SDL2, Bullet and FreeType and the header-only libraries")
foreach(library libSDL2.a libBulletDynamics.a libfreetype.a)
  if(NOT EXISTS "${TARVO_WEB_DEPS}/lib/${library}")
    message(FATAL_ERROR "TARVO_WEB_DEPS (${TARVO_WEB_DEPS}) has no ${library} for the web: build with scripts/web.sh")
  endif()
endforeach()
set(TARVO_TESTS OFF CACHE BOOL "" FORCE)
set(TARVO_BENCH OFF CACHE BOOL "" FORCE)

# JSON parse errors and content problems are reported through exceptions.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json INTERFACE "${TARVO_WEB_DEPS}/include")

add_library(PkgConfig::BULLET INTERFACE IMPORTED)
target_include_directories(PkgConfig::BULLET INTERFACE "${TARVO_WEB_DEPS}/include/bullet")
target_link_libraries(PkgConfig::BULLET INTERFACE
  "${TARVO_WEB_DEPS}/lib/libBulletDynamics.a" "${TARVO_WEB_DEPS}/lib/libBulletCollision.a"
  "${TARVO_WEB_DEPS}/lib/libLinearMath.a")

# The UI measures its texts with FreeType.
add_library(PkgConfig::TARVO_FREETYPE INTERFACE IMPORTED)
target_include_directories(PkgConfig::TARVO_FREETYPE INTERFACE "${TARVO_WEB_DEPS}/include/freetype2")
target_link_libraries(PkgConfig::TARVO_FREETYPE INTERFACE "${TARVO_WEB_DEPS}/lib/libfreetype.a")

# What the window backend links on the desktop, in its web form: SDL2 over the browser, WebGL 2
# behind the OpenGL ES 3.0 headers, stb for the font and the PNG writer.
add_library(PkgConfig::TARVO_SDL INTERFACE IMPORTED)
target_include_directories(PkgConfig::TARVO_SDL INTERFACE
  "${TARVO_WEB_DEPS}/include/SDL2" "${TARVO_WEB_DEPS}/include" "${PROJECT_SOURCE_DIR}/platform/web/shim")
target_link_libraries(PkgConfig::TARVO_SDL INTERFACE "${TARVO_WEB_DEPS}/lib/libSDL2.a")
target_link_options(PkgConfig::TARVO_SDL INTERFACE -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)
