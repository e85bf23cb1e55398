# What both Windows toolchains share, for the mingw-w64 triplet in
# XYSCOPE_MINGW: the posix thread model, which GoogleTest's std::mutex
# needs, and the target's own root for every search but programs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_CXX_COMPILER ${XYSCOPE_MINGW}-g++-posix)
set(CMAKE_C_COMPILER ${XYSCOPE_MINGW}-gcc-posix)
set(CMAKE_RC_COMPILER ${XYSCOPE_MINGW}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${XYSCOPE_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
