# Above document/, what one platform alone does lives in its own file, chosen by the build
# (*Win32.cpp on Windows, *Posix.cpp elsewhere): no other source of the app, the windows,
# the editor or the kit asks which platform it is built for.
file(GLOB_RECURSE sources ${ROOT}/app/*.cpp ${ROOT}/app/*.h ${ROOT}/forms/*.cpp ${ROOT}/forms/*.h
     ${ROOT}/editor/*.cpp ${ROOT}/editor/*.h ${ROOT}/toolkit/*.cpp ${ROOT}/toolkit/*.h)
set(found 0)
foreach(source ${sources})
  if(source MATCHES "(Posix|Win32)\\.cpp$")
    continue()
  endif()
  file(STRINGS ${source} asks REGEX "^[ \t]*#[ \t]*(if|ifdef|ifndef|elif)[ \t(!].*(_WIN32|_WIN64|__APPLE__|__linux__|__unix__|Q_OS_|_MSC_VER|__MINGW)")
  foreach(line ${asks})
    message("${source}: ${line}")
    math(EXPR found "${found} + 1")
  endforeach()
endforeach()
if(found GREATER 0)
  message(FATAL_ERROR "${found} platform conditional(s) outside a platform's own file")
endif()
