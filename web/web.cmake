# The game for a phone's browser: the engine, the game and the window code built for
# WebAssembly with Debian's emscripten, against the libraries scripts/web-deps built into
# <build>/deps. Configured by `make web`:
#   scripts/web-deps build-web && emcmake cmake -S . -B build-web -G Ninja && cmake --build build-web
# It writes index.html, stonewood.js, stonewood.wasm and stonewood.data (data/ and the fonts)
# into the build folder. No tests or benchmarks are built here; tests/web drives the page.

set(STONEWOOD_WEB_DEPS "${CMAKE_BINARY_DIR}/deps" CACHE PATH "Where scripts/web-deps built the libraries")
set(web_usr ${STONEWOOD_WEB_DEPS}/usr)
foreach(lib SDL2 imgui Recast Detour stb_image_write)
  if(NOT EXISTS ${web_usr}/lib/lib${lib}.a)
    message(FATAL_ERROR "${web_usr}/lib/lib${lib}.a is missing: run scripts/web-deps ${CMAKE_BINARY_DIR} first (make web does)")
  endif()
endforeach()

# WebAssembly's SIMD, with the SSE2 intrinsics of the engine's hot loops mapped onto it (every
# browser of the last years has it).
add_compile_options(-msimd128 -msse2)

# Debian's emscripten finds its JavaScript optimiser's parser only through NODE_PATH.
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)

# As on the desktop: the engine, the game and the headless application in one set of batches,
# the window code in another (the two never share a batch, so names of the one never meet
# names of the other).
# The layers' sources are those of the desktop build (cmake/Sources.cmake).
include(${CMAKE_SOURCE_DIR}/cmake/Sources.cmake)
set(web_lib_sources ${STONEWOOD_ENGINE_SOURCES} ${STONEWOOD_GAME_SOURCES} ${STONEWOOD_APP_SOURCES})
set(web_viewer_sources ${STONEWOOD_VIEWER_PLAIN_SOURCES} ${STONEWOOD_VIEWER_GL_SOURCES} ${STONEWOOD_BROWSER_SOURCES})
list(SORT web_viewer_sources)
# The desktop's screenshot stays (F12 writes into the page's memory, harmlessly); the desktop's
# play command gives way to the browser's.
list(FILTER web_viewer_sources EXCLUDE REGEX "/app/viewer/PlayCommand\\.cpp$")

# The crowd, where the tree still builds it from its own copy of the sources.
file(GLOB web_crowd_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/third_party/detourcrowd/Source/*.cpp)
if(web_crowd_sources)
  add_library(stonewood_detourcrowd STATIC ${web_crowd_sources})
  target_include_directories(stonewood_detourcrowd BEFORE PRIVATE ${CMAKE_SOURCE_DIR}/third_party/detourcrowd/Include)
  target_include_directories(stonewood_detourcrowd PUBLIC ${web_usr}/include/recastnavigation)
  target_compile_options(stonewood_detourcrowd PRIVATE -w)
endif()

add_library(stonewood_lib OBJECT ${web_lib_sources})
add_executable(stonewood ${CMAKE_SOURCE_DIR}/app/main.cpp ${web_viewer_sources})
target_link_libraries(stonewood PRIVATE stonewood_lib)
include(CheckIncludeFileCXX)
check_include_file_cxx(coroutine STONEWOOD_WEB_HAS_COROUTINE "-std=c++20")
foreach(t stonewood_lib stonewood)
if(NOT STONEWOOD_WEB_HAS_COROUTINE)
  target_include_directories(${t} SYSTEM PRIVATE ${CMAKE_SOURCE_DIR}/web/compat)
  target_compile_options(${t} PRIVATE -Wno-deprecated-experimental-coroutine)
endif()
target_include_directories(${t} PRIVATE
  ${CMAKE_SOURCE_DIR}
  ${web_usr}/include/SDL2
  ${web_usr}/include/imgui
  ${web_usr}/include/imgui/backends
  ${web_usr}/include/recastnavigation
  ${STONEWOOD_WEB_DEPS}/headers
  ${STONEWOOD_WEB_DEPS}/headers/stb)
target_compile_definitions(${t} PRIVATE
  STONEWOOD_VERSION="${PROJECT_VERSION}"
  STONEWOOD_SOURCE_DATA="/game"
  STONEWOOD_AD_SDK_KEY="${STONEWOOD_AD_SDK_KEY}"
  STONEWOOD_ATTRIBUTION_TOKEN="${STONEWOOD_ATTRIBUTION_TOKEN}"
  STONEWOOD_HAS_VIEWER=1)
# The engine contains a failing component's exceptions: they must be caught in the browser too.
# WebAssembly's own exceptions cost nothing until one is thrown; emscripten's JavaScript
# emulation ("js") wraps every call that may unwind in a call out to JavaScript and back, which
# made the match a third slower. An older cache's ON means the default.
set(STONEWOOD_WEB_EXCEPTIONS wasm CACHE STRING "C++ exceptions in the browser: wasm (WebAssembly's own), js (emscripten's emulation), off (none caught)")
if(STONEWOOD_WEB_EXCEPTIONS MATCHES "^(js|JS)$")
  set(web_exceptions -fexceptions)
elseif(STONEWOOD_WEB_EXCEPTIONS MATCHES "^(off|OFF)$")
  set(web_exceptions "")
else()
  set(web_exceptions -fwasm-exceptions)
endif()
target_compile_options(${t} PRIVATE ${web_exceptions})
target_precompile_headers(${t} PRIVATE <nlohmann/json.hpp> <string> <vector> <map> <memory> <functional>)
if(STONEWOOD_UNITY)
  set_target_properties(${t} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
endif()
endforeach()
if(web_crowd_sources)
  target_link_libraries(stonewood_lib PUBLIC stonewood_detourcrowd)
endif()
target_link_libraries(stonewood PRIVATE
  ${web_usr}/lib/libimgui.a ${web_usr}/lib/libSDL2.a ${web_usr}/lib/libDetour.a ${web_usr}/lib/libRecast.a
  ${web_usr}/lib/libstb_image_write.a)

set(web_font_dir /usr/share/fonts/truetype/dejavu)
set(web_exports _main,_stonewood_dump,_stonewood_layout,_stonewood_input,_stonewood_set_hidden)
target_link_options(stonewood PRIVATE
  ${web_exceptions}
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  # The page makes the canvas's context (page.js says why).
  -sGL_PREINITIALIZED_CONTEXT=1
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432
  -sEXPORTED_FUNCTIONS=${web_exports}
  -sEXPORTED_RUNTIME_METHODS=FS,UTF8ToString,ccall,callMain,addRunDependency,removeRunDependency
  -sINVOKE_RUN=0
  -lidbfs.js
  "SHELL:--js-library ${CMAKE_SOURCE_DIR}/web/library.js"
  # The game's data and the HUD's fonts, where the code looks for them.
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/data@/game"
  "SHELL:--preload-file ${web_font_dir}/DejaVuSans.ttf@${web_font_dir}/DejaVuSans.ttf"
  "SHELL:--preload-file ${web_font_dir}/DejaVuSans-Bold.ttf@${web_font_dir}/DejaVuSans-Bold.ttf")
set_property(TARGET stonewood APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/library.js)
file(GLOB_RECURSE web_data CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/*)
set_property(TARGET stonewood APPEND PROPERTY LINK_DEPENDS ${web_data})
set_target_properties(stonewood PROPERTIES SUFFIX ".js")

# The page around it.
foreach(f index.html render-scale.js page.js page.css)
  configure_file(${CMAKE_SOURCE_DIR}/web/${f} ${CMAKE_BINARY_DIR}/${f} COPYONLY)
endforeach()
