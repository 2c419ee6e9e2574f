# What the test projects cross-built for Windows share (tests/document/win32, tests/win32).
# Included before project(): ARDELKA_ROOT, and ARDELKA_VERSION from the one place that
# holds it; ardelka_windows_test_settings() after it.
get_filename_component(ARDELKA_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
file(STRINGS ${ARDELKA_ROOT}/CMakeLists.txt ARDELKA_PROJECT_LINE REGEX "^project\\(Ardelka VERSION ")
string(REGEX MATCH "[0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+" ARDELKA_VERSION "${ARDELKA_PROJECT_LINE}")

macro(ardelka_windows_test_settings)
  if(NOT WIN32)
    message(FATAL_ERROR "This builds for Windows: give it a toolchain for Windows (see the top of this file)")
  endif()
  if(NOT CMAKE_BUILD_TYPE)
    set(CMAKE_BUILD_TYPE Release CACHE STRING "Build type" FORCE)
  endif()
  set(CMAKE_CXX_STANDARD 20)
  set(CMAKE_CXX_STANDARD_REQUIRED ON)
  set(CMAKE_CXX_EXTENSIONS OFF)
  set(ARDELKA_WARNINGS -Wall -Wextra -Wpedantic -Werror)
  # GoogleTest from the distribution's source package, built with the cross compiler.
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest googletest EXCLUDE_FROM_ALL SYSTEM)
endmacro()
