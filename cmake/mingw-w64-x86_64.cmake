# Builds xyscope.exe for 64-bit Windows with Debian's mingw-w64:
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake ...
# The posix thread model, which GoogleTest's std::mutex needs; linked
# statically, it needs no DLL beside the system's.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(XYSCOPE_MINGW x86_64-w64-mingw32)
set(CMAKE_CXX_COMPILER ${XYSCOPE_MINGW}-g++-posix)
set(CMAKE_C_COMPILER ${XYSCOPE_MINGW}-gcc-posix)
set(CMAKE_RC_COMPILER ${XYSCOPE_MINGW}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${XYSCOPE_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
