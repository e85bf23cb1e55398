# Builds xyscope.exe for 32-bit Windows with Debian's mingw-w64:
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake ...
# As the 64-bit build (cmake/mingw-w64-x86_64.cmake), linked statically.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(XYSCOPE_MINGW i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
# Doubles in SSE2 registers, as on x86-64: the x87 unit's longer
# intermediates would round the sweep's angles differently and move dots.
# SSE2 came with the Pentium 4 and the Athlon 64.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
