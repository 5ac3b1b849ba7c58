# Cross build for Windows with Debian's mingw-w64 (posix thread model, which std::thread
# needs), for the target FERLO_MINGW_TARGET (x86_64-w64-mingw32 or i686-w64-mingw32) that the
# toolchain file including this one sets. Programs are linked statically, so they run without
# the compiler's DLLs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${FERLO_MINGW_TARGET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${FERLO_MINGW_TARGET}-g++-posix)
set(CMAKE_RC_COMPILER ${FERLO_MINGW_TARGET}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${FERLO_MINGW_TARGET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
