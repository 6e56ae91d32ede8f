# windows.cmake -- the native Windows build's programs, tests and packages,
# included by CMakeLists.txt when cross-compiling with cmake/mingw-w64.cmake,
# after the libraries.  The program's sources are the same as on Linux;
# platform/win/ takes the place of the Qt layer, and the menu and About
# dialog become real resources built from resources/.
set(LE_WIN_WARNINGS ${LE_WARNINGS})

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
target_link_libraries(leveledit PRIVATE editor_shell editor_core)
# WinMain lives in the library (shell/WinMain.cpp); the C runtime's start-up
# code asks for it only after the library has been searched.
target_link_options(leveledit PRIVATE -Wl,--undefined=WinMain)

# --- the headless renderer: a console program --------------------------------
add_executable(levelrender ${LE_ROOT}/programs/levelrender/RenderMain.cpp ${LE_ROOT}/programs/levelrender/RenderUsage.cpp $<TARGET_OBJECTS:leveledit_resources>)
target_compile_options(levelrender PRIVATE ${LE_WIN_WARNINGS})
target_link_libraries(levelrender PRIVATE editor_core)

# --- levelconvert: levels to and from Tiled's maps; a console program -------
add_executable(levelconvert ${LE_ROOT}/programs/levelconvert/ConvertMain.cpp ${LE_ROOT}/programs/levelconvert/ConvertUsage.cpp $<TARGET_OBJECTS:leveledit_resources>)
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
