# The installer's settings, read by windows/nsis/NSIS.template.in, the installer's own
# script (in Czech, for the current user alone). Included by Package.cmake, and by the
# installer's test (windows/installer-test), which packs a stand-in program with them.
set(CPACK_PACKAGE_INSTALL_DIRECTORY Ardelka)
# Without the version, so that the next version finds this one to replace it.
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Ardelka)
set(CPACK_PACKAGE_EXECUTABLES ardelka Ardelka)
set(CPACK_NSIS_PACKAGE_NAME "Ardelka ${PROJECT_VERSION}")
set(CPACK_NSIS_DISPLAY_NAME Ardelka)
set(CPACK_NSIS_INSTALLED_ICON_NAME ardelka.exe)
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
get_filename_component(ARDELKA_WINDOWS_DIR ${CMAKE_CURRENT_LIST_DIR} ABSOLUTE)
set(CPACK_NSIS_MUI_ICON ${ARDELKA_WINDOWS_DIR}/../app/images/ardelka.ico)
set(CPACK_NSIS_MUI_UNIICON ${CPACK_NSIS_MUI_ICON})
# The licence page: the program's licence as the About window words it (UTF-8 with a
# byte-order mark, which the installer needs to read it so).
set(CPACK_RESOURCE_FILE_LICENSE ${ARDELKA_WINDOWS_DIR}/Licence.txt)
list(PREPEND CPACK_MODULE_PATH ${ARDELKA_WINDOWS_DIR}/nsis)
