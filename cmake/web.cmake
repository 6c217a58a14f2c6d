# The browser build (emcmake cmake -B build-web, or scripts/web.sh build): the same folders and link
# graph as the desktop build, with each dependency in its web form.
#   SDL2, Box2D   built with emscripten from Debian's source packages into BLASTGRID_WEB_PREFIX
#   OpenAL        emscripten's own, on WebAudio
#   GL            OpenGL ES 3.0 on WebGL 2, from emscripten; epoxy has no web form and is not needed
#   fontconfig    none: the fonts are in the preloaded data at their Debian paths
#   json, glm, stb the host's header-only packages, each exposed as its own folder (never /usr/include
#                 itself, which would pull in glibc's headers)
# Debian's emscripten cannot fetch its own ports (-sUSE_SDL=2 would try), so nothing here downloads.

set(BLASTGRID_WEB_PREFIX "" CACHE PATH "Where scripts/web.sh installed SDL2 and Box2D built for the web")
option(BLASTGRID_TEST_HOOKS "Expose the state query the browser test reads (test builds only)" OFF)
if(NOT BLASTGRID_WEB_PREFIX OR NOT EXISTS "${BLASTGRID_WEB_PREFIX}")
  message(FATAL_ERROR "web: BLASTGRID_WEB_PREFIX must name the folder scripts/web.sh deps built into")
endif()
# No unit tests or benchmarks in the browser: they run natively.
set(BLASTGRID_TESTS OFF)
# The page's file system mirrors an installed game: content under /usr/local/share/blastgrid/content.
set(CMAKE_INSTALL_PREFIX /usr/local)
set(_host_include "${CMAKE_BINARY_DIR}/host-include")
file(MAKE_DIRECTORY "${_host_include}")
foreach(_package nlohmann glm stb)
  if(NOT EXISTS "/usr/include/${_package}")
    message(FATAL_ERROR "web: /usr/include/${_package} is missing (scripts/setup.sh installs it)")
  endif()
  file(CREATE_LINK "/usr/include/${_package}" "${_host_include}/${_package}" SYMBOLIC)
endforeach()

# The names the desktop build links, so its link lines stay as they are.
function(blastgrid_web_stand_in name)
  add_library(${name} INTERFACE IMPORTED)
  if(ARGN)
    set_target_properties(${name} PROPERTIES ${ARGN})
  endif()
endfunction()
# SDL2 and Box2D as scripts/web.sh compiled them (no CMake package of their own: emscripten's sysroot
# has an SDL2 config that asks for the port it would download, so nothing is looked up).
foreach(_library SDL2 box2d)
  if(NOT EXISTS "${BLASTGRID_WEB_PREFIX}/lib/lib${_library}.a")
    message(FATAL_ERROR "web: ${BLASTGRID_WEB_PREFIX}/lib/lib${_library}.a is missing (scripts/web.sh deps)")
  endif()
endforeach()
blastgrid_web_stand_in(SDL2::SDL2 INTERFACE_INCLUDE_DIRECTORIES "${BLASTGRID_WEB_PREFIX}/include/SDL2"
  INTERFACE_LINK_LIBRARIES "${BLASTGRID_WEB_PREFIX}/lib/libSDL2.a")
blastgrid_web_stand_in(box2d::box2d INTERFACE_INCLUDE_DIRECTORIES "${BLASTGRID_WEB_PREFIX}/include"
  INTERFACE_LINK_LIBRARIES "${BLASTGRID_WEB_PREFIX}/lib/libbox2d.a")
blastgrid_web_stand_in(nlohmann_json::nlohmann_json INTERFACE_INCLUDE_DIRECTORIES "${_host_include}")
blastgrid_web_stand_in(glm::glm INTERFACE_INCLUDE_DIRECTORIES "${_host_include}")
blastgrid_web_stand_in(PkgConfig::STB INTERFACE_INCLUDE_DIRECTORIES "${_host_include}")
blastgrid_web_stand_in(OpenAL::OpenAL INTERFACE_LINK_LIBRARIES "-lopenal")
blastgrid_web_stand_in(PkgConfig::EPOXY)
blastgrid_web_stand_in(Fontconfig::Fontconfig)

# clang knows no -Wshadow=local (a g++ spelling); it is the desktop build's check.
add_compile_options(-Wno-unknown-warning-option)

# Called once the folder libraries exist. A file in platform/web/ replaces its namesake in platform/;
# the rest of platform/ is shared as it is.
function(blastgrid_web_platform)
  file(GLOB _web_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/web/*.cpp)
  get_target_property(_sources bg_platform SOURCES)
  foreach(_web ${_web_sources})
    get_filename_component(_name "${_web}" NAME)
    list(REMOVE_ITEM _sources "${CMAKE_SOURCE_DIR}/platform/${_name}")
  endforeach()
  set_property(TARGET bg_platform PROPERTY SOURCES ${_sources} ${_web_sources})
endfunction()

# Emscripten's C++ exceptions run through JavaScript and slow every call that could unwind, so only the
# files that catch one (loading content, reading a damaged save) are compiled with them; elsewhere a
# throw ends the program, as it would uncaught.
function(blastgrid_web_exceptions)
  foreach(_target ${ARGN})
    get_target_property(_sources ${_target} SOURCES)
    foreach(_source ${_sources})
      file(STRINGS "${_source}" _catches REGEX "catch[ \t]*\\(")
      if(_catches)
        set_property(SOURCE "${_source}" TARGET_DIRECTORY ${_target} APPEND PROPERTY COMPILE_OPTIONS -fexceptions)
      endif()
    endforeach()
  endforeach()
endfunction()

# The page: blastgrid.html with its .js, .wasm and the preloaded .data (content and fonts).
function(blastgrid_web_page target)
  set(_web "${CMAKE_SOURCE_DIR}/platform/web")
  set(_content "${CMAKE_INSTALL_PREFIX}/share/blastgrid/content")
  set(_fonts /usr/share/fonts/truetype/dejavu)
  set_target_properties(${target} PROPERTIES SUFFIX ".html")
  set(_exported _main)
  if(BLASTGRID_TEST_HOOKS)
    list(APPEND _exported _blastgrid_query)
  endif()
  list(JOIN _exported "," _exported)
  target_link_options(${target} PRIVATE
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sFULL_ES3
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
    -sENVIRONMENT=web -sMINIFY_HTML=0 -lidbfs.js -sDISABLE_EXCEPTION_CATCHING=0
    "-sEXPORTED_FUNCTIONS=${_exported}" -sEXPORTED_RUNTIME_METHODS=ccall
    "--shell-file=${_web}/shell.html" "--pre-js=${_web}/pre.js"
    "--preload-file=${CMAKE_SOURCE_DIR}/content@${_content}"
    "--preload-file=${_fonts}/DejaVuSans.ttf@${_fonts}/DejaVuSans.ttf"
    "--preload-file=${_fonts}/DejaVuSans-Bold.ttf@${_fonts}/DejaVuSans-Bold.ttf")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${_web}/shell.html" "${_web}/pre.js")
  blastgrid_web_exceptions(bg_platform bg_core bg_flow bg_dungeon bg_actors bg_ui bg_hub bg_app ${target})
  file(GLOB_RECURSE _content_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/*)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${_content_files})
endfunction()
