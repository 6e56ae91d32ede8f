# web.cmake -- the editor in a web browser, built with emscripten
# (tools/web_build.sh configures it with emcmake).  The same libraries as
# on Linux over the same Qt-free core, with platform/web/ in place of the
# Qt backend; the result is one folder, leveledit-web/, that any static web
# server can host: index.html and shell.js (the page), leveledit.js,
# leveledit.wasm and leveledit.data (the program's images/, res/ and
# examples/, at /app).
#
# Only the project's code and emscripten's own C and C++ libraries: no
# emscripten port, since ports download their sources.  Without zlib the
# PNG codec and the exchange with Tiled stay out (platform/web/nopng.cpp
# refuses PNG); the editor reads BMP, ICO and CUR files.

# C++ exceptions on, as on the desktop: a picture too large for the memory
# is a bad_alloc the readers catch and report, not the end of the page.
# WebAssembly's 128-bit vector instructions (every current browser has
# them) for the plain loops of the blits, which the compiler vectorises as
# it does for SSE2 on the desktop: they compose a frame twice as fast.
add_compile_options(-fexceptions -msimd128)
add_link_options(-fexceptions -msimd128)

le_library(platform_seam platform/seam)
le_library(platform_core platform/raster)
target_link_libraries(platform_core PUBLIC platform_seam)

# The settings file is the Linux layer's own plain-file code (no Qt in it),
# kept by the web backend in the browser's storage under the same name.
le_library(platform_windowing platform/windowing)
target_link_libraries(platform_windowing PUBLIC platform_core)
le_library(platform_web platform/web)
target_sources(platform_web PRIVATE ${LE_ROOT}/platform/qt/settings.cpp)
target_link_libraries(platform_web PUBLIC platform_windowing)

le_library(editor_core model files drawing resources programs/common)
# The frame's composition runs without: a call in code built for exceptions
# goes through JavaScript wherever something must be cleaned up after it,
# and there the blits' calls would cost a quarter of a frame's time.  An
# allocation that fails in them still reaches the reader that catches it.
file(GLOB LE_WEB_FRAME_SOURCES CONFIGURE_DEPENDS ${LE_ROOT}/drawing/*.cpp)
set_source_files_properties(${LE_WEB_FRAME_SOURCES} ${LE_ROOT}/platform/raster/blits.cpp
  PROPERTIES COMPILE_OPTIONS -fno-exceptions)

le_library(editor_shell shell)
target_link_libraries(editor_shell PUBLIC editor_core)

set(LE_WEB_DIR ${CMAKE_BINARY_DIR}/leveledit-web)
add_executable(leveledit_web ${LE_ROOT}/platform/web/main/main.cpp)
target_compile_options(leveledit_web PRIVATE ${LE_WARNINGS})
target_link_libraries(leveledit_web PRIVATE editor_shell editor_core platform_web)
set_target_properties(leveledit_web PROPERTIES
  OUTPUT_NAME leveledit SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${LE_WEB_DIR})

# What the page calls: the input and the menu (shell.html), and, when the
# benchmark's file is there, one frame's composition timed in the page.
set(LE_WEB_EXPORTS _main,_le_mouse,_le_key,_le_command,_le_close)
if(EXISTS ${LE_ROOT}/platform/web/bench.cpp)
  string(APPEND LE_WEB_EXPORTS ,_le_compose_bench)
endif()

# Asyncify lets the program's loop and its modal dialogs sleep while the
# page runs: the calls that can reach emscripten_sleep are instrumented so
# that they can be left and resumed.  The window procedure and the dialog
# procedure are reached through pointers, so calls through pointers count
# as calls that may sleep.
target_link_options(leveledit_web PRIVATE
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
  -sALLOW_MEMORY_GROWTH -sINITIAL_MEMORY=33554432
  -sENVIRONMENT=web -sFORCE_FILESYSTEM -lidbfs.js
  "-sEXPORTED_FUNCTIONS=[${LE_WEB_EXPORTS}]"
  "-sEXPORTED_RUNTIME_METHODS=[FS]"
  "SHELL:--js-library ${LE_ROOT}/platform/web/page.js"
  "SHELL:--preload-file ${LE_ROOT}/images@/app/images"
  "SHELL:--preload-file ${LE_ROOT}/res@/app/res"
  "SHELL:--preload-file ${LE_ROOT}/examples@/app/examples")
set_property(TARGET leveledit_web APPEND PROPERTY LINK_DEPENDS
  ${LE_ROOT}/platform/web/page.js ${LE_ROOT}/platform/web/shell.html ${LE_ROOT}/platform/web/shell.js)

# The page is index.html beside the program, with its code.
add_custom_command(TARGET leveledit_web POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${LE_ROOT}/platform/web/shell.html ${LE_WEB_DIR}/index.html
  COMMAND ${CMAKE_COMMAND} -E copy ${LE_ROOT}/platform/web/shell.js ${LE_WEB_DIR}/shell.js)
