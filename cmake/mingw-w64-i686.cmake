# Builds xyscope.exe for 32-bit Windows with Debian's mingw-w64:
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake ...
# As the 64-bit build (cmake/mingw-w64-x86_64.cmake): the posix thread
# model, linked statically.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)
set(XYSCOPE_MINGW i686-w64-mingw32)
set(CMAKE_CXX_COMPILER ${XYSCOPE_MINGW}-g++-posix)
set(CMAKE_C_COMPILER ${XYSCOPE_MINGW}-gcc-posix)
set(CMAKE_RC_COMPILER ${XYSCOPE_MINGW}-windres)
# Doubles in SSE2 registers, as on x86-64: the x87 unit's longer
# intermediates would round the sweep's angles differently and move dots.
# SSE2 came with the Pentium 4 and the Athlon 64.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_FIND_ROOT_PATH /usr/${XYSCOPE_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
