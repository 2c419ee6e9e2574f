# Run by `cmake --install` (see Package.cmake): copies beside the program every library
# that it and the given plugins load, found in ARDELKA_DLL_FOLDERS by reading imports,
# and strips them. Windows's own libraries, which are in none of those folders, stay out.
# A Windows name matches whatever its case; CMake looks for it in lower case, which a
# Linux folder does not answer for Qt6Core.dll, so the names it cannot find are matched here.
cmake_policy(VERSION 3.25)
set(CMAKE_GET_RUNTIME_DEPENDENCIES_PLATFORM windows+pe)
set(CMAKE_GET_RUNTIME_DEPENDENCIES_TOOL objdump)
set(CMAKE_GET_RUNTIME_DEPENDENCIES_COMMAND "${ARDELKA_OBJDUMP}")

set(available)
foreach(folder ${ARDELKA_DLL_FOLDERS})
  file(GLOB dlls "${folder}/*.dll")
  list(APPEND available ${dlls})
endforeach()

set(libraries)
set(executables "${ARDELKA_PROGRAM}")
set(modules ${ARDELKA_PLUGINS})
while(executables OR modules)
  file(GET_RUNTIME_DEPENDENCIES
    EXECUTABLES ${executables}
    LIBRARIES ${modules}
    DIRECTORIES ${ARDELKA_DLL_FOLDERS}
    RESOLVED_DEPENDENCIES_VAR resolved
    UNRESOLVED_DEPENDENCIES_VAR unresolved
    PRE_EXCLUDE_REGEXES "^api-ms-" "^ext-ms-")
  foreach(name ${unresolved})
    string(TOLOWER "${name}" wanted)
    foreach(dll ${available})
      get_filename_component(file "${dll}" NAME)
      string(TOLOWER "${file}" file)
      if(file STREQUAL wanted)
        list(APPEND resolved "${dll}")
      endif()
    endforeach()
  endforeach()
  set(executables)
  set(modules)
  foreach(dll ${resolved})
    if(NOT dll IN_LIST libraries)
      list(APPEND libraries "${dll}")
      list(APPEND modules "${dll}")
    endif()
  endforeach()
endwhile()

file(INSTALL ${libraries} DESTINATION "${CMAKE_INSTALL_PREFIX}")
# The distribution's MinGW libraries carry their symbols: the user needs none of them.
foreach(library ${libraries})
  get_filename_component(name "${library}" NAME)
  execute_process(COMMAND "${ARDELKA_STRIP}" --strip-unneeded "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${name}")
endforeach()
