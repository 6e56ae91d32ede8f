# mingw-w64.cmake -- cross-compiles the editor for 64-bit Windows with
# Debian's mingw-w64 (the POSIX-threads flavour, for std::thread and friends).
#
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
#   cmake --build build-win
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(LE_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${LE_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${LE_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${LE_MINGW_PREFIX}-windres)

# Headers and libraries come from the mingw-w64 tree only; programs that
# run during the build (the resource-script generator) are the host's.
set(CMAKE_FIND_ROOT_PATH /usr/${LE_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every program runs on a bare Windows: no MinGW runtime DLL beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
