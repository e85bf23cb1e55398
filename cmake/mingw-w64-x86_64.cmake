# Builds xyscope.exe for 64-bit Windows with Debian's mingw-w64:
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake ...
# Linked statically, it needs no DLL beside the system's.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(XYSCOPE_MINGW x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
