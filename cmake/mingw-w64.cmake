# Cross-compiling for 64-bit Windows with Debian's MinGW-w64, posix thread model
# (std::thread and std::mutex need it).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ARDELKA_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ARDELKA_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ARDELKA_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ARDELKA_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${ARDELKA_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test programs built here run under Wine.
find_program(ARDELKA_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(ARDELKA_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ARDELKA_WINE})
endif()

# The binary tools of the same target, for stripping and for reading a program's imports.
set(CMAKE_STRIP ${ARDELKA_MINGW_TRIPLE}-strip)
set(CMAKE_OBJDUMP ${ARDELKA_MINGW_TRIPLE}-objdump)
