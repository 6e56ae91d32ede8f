# no_qt_outside_platform.cmake -- checks the build fact that only
# platform/qt/ sees Qt: no compile line outside it names a Qt include
# directory.
#
#   cmake -DCOMPILE_COMMANDS=build/compile_commands.json -DQT_INCLUDES="dir|dir|..." -P this
#
# The compile lines of the platform_qt target must name them, so that the
# check is known to see them.  Besides it, only the editor's main()
# (platform/qt/main/) and the start-up benchmark's empty Qt window may: the
# Qt-free core (platform/raster/), the codecs and the windowless backend may
# not.
if(NOT EXISTS "${COMPILE_COMMANDS}")
  message(FATAL_ERROR "no ${COMPILE_COMMANDS}: configure with a Makefile or Ninja generator")
endif()
file(READ "${COMPILE_COMMANDS}" json)
string(REPLACE "|" ";" qt_dirs "${QT_INCLUDES}")
list(REMOVE_DUPLICATES qt_dirs)
# Qt's targets also name the system folder (/usr/include); only Qt's own count.
list(FILTER qt_dirs INCLUDE REGEX "[Qq]t")

set(core_lines 0)
set(platform_sees_qt FALSE)
set(faults "")
string(JSON count LENGTH "${json}")
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(JSON command GET "${json}" ${i} command)
  # The target shows in the object's path: CMakeFiles/<target>.dir/...
  string(REGEX MATCH " -o [^ ]+" output "${command}")
  string(JSON source GET "${json}" ${i} file)
  set(named "")
  foreach(dir IN LISTS qt_dirs)
    string(FIND "${command}" "${dir}" at)
    if(NOT at EQUAL -1)
      set(named "${dir}")
      break()
    endif()
  endforeach()
  if(output MATCHES "/editor_core\\.dir/")
    math(EXPR core_lines "${core_lines} + 1")
  endif()
  if(output MATCHES "/platform_qt\\.dir/")
    if(named)
      set(platform_sees_qt TRUE)
    endif()
  elseif(named AND NOT output MATCHES "/(leveledit|empty_window)\\.dir/")
    list(APPEND faults "${source} is compiled with ${named}")
  endif()
endforeach()

if(core_lines EQUAL 0)
  message(FATAL_ERROR "no compile line of editor_core in ${COMPILE_COMMANDS}")
endif()
if(NOT platform_sees_qt)
  message(FATAL_ERROR "the platform_qt target's compile lines name none of the Qt directories: ${qt_dirs}")
endif()
if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Qt include directories outside platform/qt/:\n  ${text}")
endif()
message(STATUS "${count} compile lines; ${core_lines} of editor_core, none of them with a Qt include directory")
