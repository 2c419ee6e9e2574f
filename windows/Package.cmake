# Ardelka for Windows as users get it, from a cross build on Debian (./windows.sh):
# the folder that `cmake --install` fills is the portable program, and CPack packs it
# twice, as ardelka-<version>-win64.zip (ZIP) and ardelka-<version>-win64-setup.exe (NSIS):
#   ardelka.exe, qt.conf                       the program and where its Qt parts lie
#   Qt6*.dll, lib*.dll                         exactly the libraries it loads (Qt, MinGW run-time)
#   platforms/qwindows.dll, styles/...         Qt's Windows platform and style plugins
#   translations/qtbase_cs.qm                  the standard dialogs in Czech
# The program goes to the top of the folder: configure with -DCMAKE_INSTALL_BINDIR=.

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
set(CPACK_PACKAGE_INSTALL_DIRECTORY Ardelka)
set(CPACK_PACKAGE_EXECUTABLES ardelka Ardelka)

# The installer: for the user alone, without administrator rights, into the user's
# programs folder; a Start-menu entry, an uninstaller, and "Open with" for .txt files.
set(CPACK_NSIS_PACKAGE_NAME "Ardelka ${PROJECT_VERSION}")
set(CPACK_NSIS_DISPLAY_NAME Ardelka)
set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/app/images/ardelka.ico)
set(CPACK_NSIS_MUI_UNIICON ${PROJECT_SOURCE_DIR}/app/images/ardelka.ico)
set(CPACK_NSIS_INSTALLED_ICON_NAME ardelka.exe)
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
set(CPACK_NSIS_MODIFY_PATH OFF)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_NSIS_INSTALL_ROOT "$LOCALAPPDATA\\\\Programs")
# CMake's own installer script, asking for no administrator and installing for the
# current user whoever runs it; a 64-bit installer for a 64-bit program.
file(READ ${CMAKE_ROOT}/Modules/Internal/CPack/NSIS.template.in template)
string(REPLACE "; CPack install script designed for a nmake build"
  "; CPack install script designed for a nmake build\nTarget amd64-unicode" template "${template}")
string(REPLACE "RequestExecutionLevel admin" "RequestExecutionLevel user" template "${template}")
string(REPLACE "SetShellVarContext all" "SetShellVarContext current" template "${template}")
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/nsis/NSIS.template.in "${template}")
list(PREPEND CPACK_MODULE_PATH ${CMAKE_CURRENT_BINARY_DIR}/nsis)
# (Single quotes only, and ${U+22} for a double quote, which CPack does not carry into the
# script; each backslash doubled and each ${ escaped, as CPack reads the text once more.)
set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS [=[
  WriteRegStr HKCU 'Software\\Classes\\Applications\\ardelka.exe\\shell\\open\\command' '' '\${U+22}$INSTDIR\\ardelka.exe\${U+22} \${U+22}%1\${U+22}'
  WriteRegStr HKCU 'Software\\Classes\\Applications\\ardelka.exe' 'FriendlyAppName' 'Ardelka'
  WriteRegStr HKCU 'Software\\Classes\\Applications\\ardelka.exe\\SupportedTypes' '.txt' ''
  WriteRegStr HKCU 'Software\\Classes\\.txt\\OpenWithList\\ardelka.exe' '' ''
]=])
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS [=[
  DeleteRegKey HKCU 'Software\\Classes\\Applications\\ardelka.exe'
  DeleteRegKey HKCU 'Software\\Classes\\.txt\\OpenWithList\\ardelka.exe'
]=])
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/windows/CPackOptions.cmake)
