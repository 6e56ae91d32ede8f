# windows-tests.cmake -- the unit and headless tests built for Windows, run
# under Wine by tests/wine/unit.sh.  GoogleTest is built from the sources
# Debian ships (package googletest) with the same toolchain.
set(LE_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
if(NOT EXISTS ${LE_GTEST_SOURCE}/CMakeLists.txt)
  message(STATUS "No GoogleTest sources in ${LE_GTEST_SOURCE}: the Windows tests are not built")
  return()
endif()
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${LE_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# Left out on Windows: tests built on fork(), setuid, resource limits and
# tmpfs mounts (killed and failing saves, memory caps).
file(GLOB LE_TEST_SOURCES CONFIGURE_DEPENDS ${LE_ROOT}/tests/*_test.cpp ${LE_ROOT}/tests/support/*.cpp)
list(FILTER LE_TEST_SOURCES EXCLUDE REGEX ".*/tests/(save_faults|hostile_inputs)_test\\.cpp$")
# The save's promises made with Windows' means.
list(APPEND LE_TEST_SOURCES ${LE_ROOT}/tests/wine/windows_save_test.cpp)

# The menu and the About dialog are resources of the program that runs.
add_executable(editor_tests ${LE_TEST_SOURCES} $<TARGET_OBJECTS:leveledit_resources>)
target_include_directories(editor_tests PRIVATE ${LE_ROOT} ${LE_ROOT}/tests ${LE_ROOT}/tests/wine/include)
target_compile_options(editor_tests PRIVATE -include ${LE_ROOT}/tests/wine/test_compat.h)
target_compile_definitions(editor_tests PRIVATE LE_SOURCE_DIR="${LE_ROOT}"
  LE_RENDERER="$<TARGET_FILE:levelrender>" LE_EDITOR="$<TARGET_FILE:leveledit>")
target_link_libraries(editor_tests PRIVATE editor_shell editor_core gtest gtest_main)
add_dependencies(editor_tests levelrender leveledit)
