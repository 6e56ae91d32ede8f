# windows-installer.cmake -- included at the end of windows.cmake: the
# version in each program's file properties, and the installer
# leveledit-<version>-setup.exe, made with NSIS beside leveledit-windows.zip
# (target windows_installer).  docs/packaging.md describes both.
include(${LE_ROOT}/cmake/release.cmake)
set(LE_PRODUCT "Map/Level Editor")

# A VERSIONINFO resource of its own for each program, written by make_rc
# from the one version of project().
function(le_version_resource target description)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  add_custom_command(OUTPUT ${rc}
    COMMAND ${LE_MAKE_RC} --version ${PROJECT_VERSION} ${target}.exe ${description}
            ${LE_PRODUCT} ${LE_PUBLISHER} > ${rc}
    DEPENDS ${LE_MAKE_RC}
    VERBATIM)
  target_sources(${target} PRIVATE ${rc})
  # make_rc is built by the one target that owns it (windows.cmake), before
  # any program runs it.
  add_dependencies(${target} leveledit_resources)
endfunction()
le_version_resource(leveledit "${LE_PRODUCT}")
le_version_resource(levelrender "${LE_PRODUCT} level renderer")
if(TARGET levelconvert)
  le_version_resource(levelconvert "${LE_PRODUCT} converter to and from Tiled maps")
endif()

# --- the installer ------------------------------------------------------------
find_program(LE_MAKENSIS makensis)
if(LE_MAKENSIS)
  set(LE_SETUP ${CMAKE_CURRENT_BINARY_DIR}/leveledit-${PROJECT_VERSION}-setup.exe)
  # The uninstaller deletes each data file by name, the ones the installer
  # copies (File "<folder>/*.*"), so that a file the user put beside them,
  # and its folder, stay.
  set(LE_NSIS_UNINSTALL_FILES "")
  foreach(folder images res examples)
    file(GLOB files CONFIGURE_DEPENDS LIST_DIRECTORIES false ${LE_ROOT}/${folder}/*.*)
    foreach(file ${files})
      get_filename_component(name ${file} NAME)
      string(APPEND LE_NSIS_UNINSTALL_FILES "  Delete \"$INSTDIR\\${folder}\\${name}\"\n")
    endforeach()
    string(APPEND LE_NSIS_UNINSTALL_FILES "  RMDir \"$INSTDIR\\${folder}\"\n")
  endforeach()
  configure_file(${LE_ROOT}/packaging/windows/leveledit.nsi.in ${CMAKE_CURRENT_BINARY_DIR}/leveledit.nsi @ONLY)
  # VIProductVersion wants four numbers.
  string(REGEX MATCHALL "[0-9]+" LE_VERSION_PARTS "${PROJECT_VERSION}.0.0.0")
  list(SUBLIST LE_VERSION_PARTS 0 4 LE_VERSION_PARTS)
  list(JOIN LE_VERSION_PARTS "." LE_VERSION4)
  set(LE_NSIS_PROGRAMS -DLEVELEDIT_EXE=$<TARGET_FILE:leveledit> -DLEVELRENDER_EXE=$<TARGET_FILE:levelrender>)
  set(LE_NSIS_DEPENDS leveledit levelrender)
  if(TARGET levelconvert)
    list(APPEND LE_NSIS_PROGRAMS -DLEVELCONVERT_EXE=$<TARGET_FILE:levelconvert>)
    list(APPEND LE_NSIS_DEPENDS levelconvert)
  endif()
  file(GLOB_RECURSE LE_NSIS_DATA CONFIGURE_DEPENDS ${LE_ROOT}/images/* ${LE_ROOT}/res/* ${LE_ROOT}/examples/*)
  add_custom_command(OUTPUT ${LE_SETUP}
    COMMAND ${LE_MAKENSIS} -V2 -DOUTFILE=${LE_SETUP} -DVERSION4=${LE_VERSION4} -DROOT=${LE_ROOT}
            -DICON=${LE_ROOT}/res/RadIraz.ico ${LE_NSIS_PROGRAMS} ${CMAKE_CURRENT_BINARY_DIR}/leveledit.nsi
    DEPENDS ${LE_NSIS_DEPENDS} ${CMAKE_CURRENT_BINARY_DIR}/leveledit.nsi ${LE_NSIS_DATA}
            ${LE_ROOT}/docs/README-windows.txt
    COMMENT "Making the installer leveledit-${PROJECT_VERSION}-setup.exe"
    VERBATIM)
  add_custom_target(windows_installer DEPENDS ${LE_SETUP})
endif()
