# The rooms of document/ point one way: run as
#   cmake -DCOMPILER=<c++> -DROOMS_FILE=<the folders each room's sources see> -DWORK=<dir> -P rooms.cmake
# Two checks, each by the preprocessor with the folders the build gives a room's sources:
# - the directions below, stated here once more on purpose (a room may include only the
#   rooms named after it): from each room, a header of every other room is found
#   exactly when the room may include it;
# - every header of a room finds all it includes from its room and those under it, so a
#   wrong include fails here whichever source includes the header.
cmake_minimum_required(VERSION 3.25)

set(ARDELKA_MAY_INCLUDE_base)
set(ARDELKA_MAY_INCLUDE_encoding base)
set(ARDELKA_MAY_INCLUDE_text encoding base)
set(ARDELKA_MAY_INCLUDE_search encoding base)
set(ARDELKA_MAY_INCLUDE_files text encoding base)
set(ARDELKA_MAY_INCLUDE_rules files text encoding base)
# A header of each room, named from the probe: one that is there to stay.
set(ARDELKA_HEADER_base Checks.h)
set(ARDELKA_HEADER_encoding Encoding.h)
set(ARDELKA_HEADER_text TextStore.h)
set(ARDELKA_HEADER_search Search.h)
set(ARDELKA_HEADER_files Files.h)
set(ARDELKA_HEADER_rules Texts.h)

include(${ROOMS_FILE}) # ARDELKA_ROOMS, and ARDELKA_ROOM_DIRS_<room> for each
set(tested base encoding text search files rules)
if(NOT ARDELKA_ROOMS STREQUAL tested)
  message(FATAL_ERROR "document/ has the rooms \"${ARDELKA_ROOMS}\"; this test knows \"${tested}\"")
endif()

set(faults "")
# Preprocesses source with the folders room's sources see; ok tells whether all was found.
function(preprocess room source ok error)
  set(flags)
  foreach(dir ${ARDELKA_ROOM_DIRS_${room}})
    list(APPEND flags -I${dir})
  endforeach()
  execute_process(COMMAND ${COMPILER} -std=c++20 -x c++ -E ${flags} ${source} -o ${WORK}/out.ii
                  RESULT_VARIABLE result ERROR_VARIABLE message)
  string(REGEX MATCH "[^\n]*No such file[^\n]*" message "${message}")
  if(result EQUAL 0)
    set(${ok} TRUE PARENT_SCOPE)
  else()
    set(${ok} FALSE PARENT_SCOPE)
  endif()
  set(${error} "${message}" PARENT_SCOPE)
endfunction()

file(MAKE_DIRECTORY ${WORK})
foreach(to ${ARDELKA_ROOMS})
  file(WRITE ${WORK}/probe_${to}.cpp "#include \"${ARDELKA_HEADER_${to}}\"\n")
endforeach()
foreach(from ${ARDELKA_ROOMS})
  foreach(to ${ARDELKA_ROOMS})
    if(from STREQUAL to)
      continue()
    endif()
    preprocess(${from} ${WORK}/probe_${to}.cpp found error)
    if(to IN_LIST ARDELKA_MAY_INCLUDE_${from})
      if(NOT found)
        string(APPEND faults "${from}/ may include ${to}/ but does not find ${ARDELKA_HEADER_${to}}: ${error}\n")
      endif()
    elseif(found)
      string(APPEND faults "${from}/ must not include ${to}/ but finds ${ARDELKA_HEADER_${to}}\n")
    elseif(NOT error MATCHES "${ARDELKA_HEADER_${to}}: No such file")
      string(APPEND faults "${from}/ including ${ARDELKA_HEADER_${to}} fails otherwise than by not finding it: ${error}\n")
    endif()
  endforeach()
  list(GET ARDELKA_ROOM_DIRS_${from} 0 own)
  file(GLOB headers ${own}/*.h)
  foreach(header ${headers})
    preprocess(${from} ${header} found error)
    if(NOT found)
      string(APPEND faults "${header} includes what ${from}/ may not: ${error}\n")
    endif()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "The rooms of document/ point the wrong way:\n${faults}")
endif()
