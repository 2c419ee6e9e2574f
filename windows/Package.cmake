# Ardelka for Windows as users get it, from a cross build on Debian (./windows.sh):
# the folder that `cmake --install` fills is the portable program, and CPack packs it
# twice, as ardelka-<version>-win64.zip (ZIP) and ardelka-<version>-win64-setup.exe (NSIS):
#   ardelka.exe, qt.conf                       the program and where its Qt parts lie
#   Qt6*.dll, lib*.dll                         exactly the libraries it loads (Qt, MinGW run-time)
#   platforms/qwindows.dll, styles/...         Qt's Windows platform and style plugins
#   translations/qtbase_cs.qm                  the standard dialogs in Czech
# The program goes to the top of the folder: configure with -DCMAKE_INSTALL_BINDIR=.
# The installer's own script and settings: windows/nsis/NSIS.template.in, Installer.cmake.

get_filename_component(ARDELKA_QT_PREFIX "${Qt6_DIR}/../../.." ABSOLUTE)
set(ARDELKA_QT_PLUGINS
  platforms/qwindows.dll
  styles/qwindowsvistastyle.dll)
# The MinGW run-time libraries of the compiler that built the program and Qt.
get_filename_component(ARDELKA_MINGW_BIN "${CMAKE_CXX_COMPILER}" DIRECTORY)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
  OUTPUT_VARIABLE ARDELKA_LIBSTDCXX OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(ARDELKA_GCC_DLLS "${ARDELKA_LIBSTDCXX}" DIRECTORY)
set(ARDELKA_DLL_FOLDERS "${ARDELKA_QT_PREFIX}/bin" "${ARDELKA_GCC_DLLS}" "${CMAKE_FIND_ROOT_PATH}/lib")
find_program(ARDELKA_OBJDUMP NAMES x86_64-w64-mingw32-objdump REQUIRED)

foreach(plugin ${ARDELKA_QT_PLUGINS})
  get_filename_component(folder ${plugin} DIRECTORY)
  install(FILES "${ARDELKA_QT_PREFIX}/plugins/${plugin}" DESTINATION ${folder})
endforeach()

# Qt looks for its plugins and translations beside the program, not where it was built.
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/qt.conf "[Paths]\nPrefix = .\nPlugins = .\nTranslations = translations\n")
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/qt.conf DESTINATION .)

# Qt's own Czech texts of the standard dialogs, from the distribution's translations
# (the same files serve every platform).
find_file(ARDELKA_QTBASE_CS qtbase_cs.qm PATHS /usr/share/qt6/translations NO_CMAKE_FIND_ROOT_PATH REQUIRED)
install(FILES ${ARDELKA_QTBASE_CS} DESTINATION translations)

# The libraries the program and its plugins load (windows/InstallLibraries.cmake).
set(modules)
foreach(plugin ${ARDELKA_QT_PLUGINS})
  list(APPEND modules "${ARDELKA_QT_PREFIX}/plugins/${plugin}")
endforeach()
install(CODE "
  set(ARDELKA_PROGRAM \"$<TARGET_FILE:ardelka>\")
  set(ARDELKA_PLUGINS \"${modules}\")
  set(ARDELKA_DLL_FOLDERS \"${ARDELKA_DLL_FOLDERS}\")
  set(ARDELKA_OBJDUMP \"${ARDELKA_OBJDUMP}\")
  set(ARDELKA_STRIP \"${CMAKE_STRIP}\")
  include(\"${PROJECT_SOURCE_DIR}/windows/InstallLibraries.cmake\")
")

set(CPACK_GENERATOR ZIP NSIS)
set(CPACK_PACKAGE_FILE_NAME ardelka-${PROJECT_VERSION}-win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
include(${CMAKE_CURRENT_LIST_DIR}/Installer.cmake)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/windows/CPackOptions.cmake)
