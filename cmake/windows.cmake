# windows.cmake -- the native Windows build, included by CMakeLists.txt when
# cross-compiling with cmake/mingw-w64.cmake.  The program's sources are the
# same as on Linux; platform/win/ takes the place of the Qt layer, and the
# menu and About dialog become real resources built from resources/.
enable_language(C RC)

set(LE_WIN_WARNINGS -Wall -Wextra)

# --- editor_core: the program's code over the real Windows API --------------
file(GLOB LE_CORE_SOURCES CONFIGURE_DEPENDS
  ${LE_ROOT}/model/*.cpp
  ${LE_ROOT}/files/*.cpp
  ${LE_ROOT}/drawing/*.cpp
  ${LE_ROOT}/shell/*.cpp
  ${LE_ROOT}/resources/*.cpp
  ${LE_ROOT}/platform/win/*.cpp)
# The dialog test seam's queue and records are the same as on Linux.
list(APPEND LE_CORE_SOURCES ${LE_ROOT}/platform/seam.cpp)
# The PNG and BMP codec is the same as on Linux, over the static zlib of
# libz-mingw-w64-dev, so that no programme needs a zlib DLL beside it.
list(APPEND LE_CORE_SOURCES ${LE_ROOT}/platform/imagecodec.cpp ${LE_ROOT}/platform/pngcompress.cpp ${LE_ROOT}/platform/deflate.cpp)
find_library(LE_ZLIB_STATIC NAMES libz.a REQUIRED)
find_path(LE_ZLIB_INCLUDE zlib.h REQUIRED)
list(FILTER LE_CORE_SOURCES EXCLUDE REGEX ".*/shell/(RenderMain|ConvertMain)\\.cpp$")
# The exchange with Tiled is a library of its own (below).
list(FILTER LE_CORE_SOURCES EXCLUDE REGEX ".*/files/(Tiled[^/]*|TmxFile)\\.cpp$")

add_library(editor_core STATIC ${LE_CORE_SOURCES})
target_include_directories(editor_core PUBLIC ${LE_ROOT})
target_compile_options(editor_core PRIVATE ${LE_WIN_WARNINGS})
target_link_libraries(editor_core PUBLIC comdlg32 comctl32 shell32 gdi32 user32 ${LE_ZLIB_STATIC})
target_include_directories(editor_core PRIVATE ${LE_ZLIB_INCLUDE})

# --- the resource script, generated on the build machine from resources/ ---
# A small host program prints the script from the same data the Linux
# build reads at run time, so the menu and dialog have one source.
find_program(LE_HOST_CXX NAMES c++ g++ clang++ REQUIRED NO_CMAKE_FIND_ROOT_PATH)
set(LE_MAKE_RC ${CMAKE_CURRENT_BINARY_DIR}/make_rc)
add_custom_command(OUTPUT ${LE_MAKE_RC}
  COMMAND ${LE_HOST_CXX} -std=c++17 -O1 -I${LE_ROOT}
          ${LE_ROOT}/tools/make_rc.cpp ${LE_ROOT}/resources/Resources.cpp -o ${LE_MAKE_RC}
  DEPENDS ${LE_ROOT}/tools/make_rc.cpp ${LE_ROOT}/resources/Resources.cpp
          ${LE_ROOT}/resources/resource.h ${LE_ROOT}/platform/win32.h
  COMMENT "Building the resource-script generator for the build machine")
set(LE_RC ${CMAKE_CURRENT_BINARY_DIR}/leveledit.rc)
add_custom_command(OUTPUT ${LE_RC}
  COMMAND ${LE_MAKE_RC} ${LE_ROOT}/res/RadIraz.ico ${LE_ROOT}/platform/win/leveledit.manifest > ${LE_RC}
  DEPENDS ${LE_MAKE_RC} ${LE_ROOT}/res/RadIraz.ico ${LE_ROOT}/platform/win/leveledit.manifest
  COMMENT "Writing the resource script from resources/")
# One target owns the script and its compiled object, and the three programs
# link that object: a generated file listed as a source of several targets
# gets a rule in each, and a parallel make then ran make_rc twice at once
# ("Text file busy").
add_library(leveledit_resources OBJECT ${LE_RC})

# --- the editor: a GUI program (no console window) ---------------------------
add_executable(leveledit WIN32 $<TARGET_OBJECTS:leveledit_resources>)
target_compile_options(leveledit PRIVATE ${LE_WIN_WARNINGS})
target_link_libraries(leveledit PRIVATE editor_core)
# WinMain lives in the library (shell/WinMain.cpp); the C runtime's start-up
# code asks for it only after the library has been searched.
target_link_options(leveledit PRIVATE -Wl,--undefined=WinMain)

# --- the headless renderer: a console program --------------------------------
add_executable(levelrender ${LE_ROOT}/shell/RenderMain.cpp $<TARGET_OBJECTS:leveledit_resources>)
target_compile_options(levelrender PRIVATE ${LE_WIN_WARNINGS})
target_link_libraries(levelrender PRIVATE editor_core)

# --- levelconvert: levels to and from Tiled's maps; a console program -------
# nlohmann's JSON is header-only; the cross compiler is given a folder that
# holds only nlohmann/, not the whole of the host's /usr/include.
set(LE_JSON_INCLUDE ${CMAKE_BINARY_DIR}/json-include)
file(MAKE_DIRECTORY ${LE_JSON_INCLUDE})
file(CREATE_LINK /usr/include/nlohmann ${LE_JSON_INCLUDE}/nlohmann SYMBOLIC)
file(GLOB LE_TILED_SOURCES CONFIGURE_DEPENDS ${LE_ROOT}/files/Tiled*.cpp ${LE_ROOT}/files/TmxFile.cpp)
add_library(tiled_exchange STATIC ${LE_TILED_SOURCES})
target_compile_options(tiled_exchange PRIVATE ${LE_WIN_WARNINGS})
target_include_directories(tiled_exchange PRIVATE ${LE_JSON_INCLUDE} ${LE_ZLIB_INCLUDE})
target_link_libraries(tiled_exchange PUBLIC editor_core)
add_executable(levelconvert ${LE_ROOT}/shell/ConvertMain.cpp $<TARGET_OBJECTS:leveledit_resources>)
target_compile_options(levelconvert PRIVATE ${LE_WIN_WARNINGS})
target_link_libraries(levelconvert PRIVATE tiled_exchange)

# --- tests, run under Wine by tests/wine/run.sh --------------------------------
if(LEVELEDIT_TESTS)
  include(${LE_ROOT}/cmake/windows-tests.cmake OPTIONAL)
endif()

# --- leveledit-windows.zip: unzip anywhere and double-click -------------------
find_program(LE_ZIP zip)
if(LE_ZIP)
  set(LE_PACKAGE ${CMAKE_CURRENT_BINARY_DIR}/package/leveledit)
  add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/leveledit-windows.zip
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_CURRENT_BINARY_DIR}/package
    COMMAND ${CMAKE_COMMAND} -E make_directory ${LE_PACKAGE}
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:leveledit> $<TARGET_FILE:levelrender> $<TARGET_FILE:levelconvert>
            ${LE_PACKAGE}
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${LE_ROOT}/images ${LE_PACKAGE}/images
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${LE_ROOT}/res ${LE_PACKAGE}/res
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${LE_ROOT}/examples ${LE_PACKAGE}/examples
    COMMAND ${CMAKE_COMMAND} -E copy ${LE_ROOT}/docs/README-windows.txt ${LE_PACKAGE}/README.txt
    COMMAND ${CMAKE_COMMAND} -E rm -f ${CMAKE_CURRENT_BINARY_DIR}/leveledit-windows.zip
    COMMAND ${CMAKE_COMMAND} -E chdir ${CMAKE_CURRENT_BINARY_DIR}/package
            ${LE_ZIP} -q -r -X ${CMAKE_CURRENT_BINARY_DIR}/leveledit-windows.zip leveledit
    DEPENDS leveledit levelrender levelconvert ${LE_ROOT}/docs/README-windows.txt
    COMMENT "Packing leveledit-windows.zip")
  add_custom_target(windows_zip DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/leveledit-windows.zip)
endif()

# --- the version in each program's properties, and the installer ------------
include(${LE_ROOT}/cmake/windows-installer.cmake)
