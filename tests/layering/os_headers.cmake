# Fails, naming each file and header, when a source outside src/platform/
# (or a program's file other than its main.cpp, which builds the real host)
# includes an operating-system header: the inner layers reach the OS through
# the platform parts and host/ alone.
#   cmake -DROOT=<source tree> -P os_headers.cmake
if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<source tree> -P os_headers.cmake")
endif()

# POSIX and Linux headers, the terminal libraries, and the C++ headers that
# are the OS under another name (files, signals, threads' sleeping clocks).
set(os_headers "unistd\\.h|fcntl\\.h|sys/[a-z_/]+\\.h|termios\\.h|signal\\.h|csignal|dirent\\.h|poll\\.h|pwd\\.h|grp\\.h"
               "|spawn\\.h|dlfcn\\.h|pthread\\.h|netdb\\.h|netinet/[a-z_]+\\.h|arpa/[a-z_]+\\.h|linux/[a-z_]+\\.h"
               "|n?curses\\.h|term\\.h|filesystem|thread")
string(JOIN "" os_headers ${os_headers})
set(include_line "^[ \t]*#[ \t]*include[ \t]*<(${os_headers})>")

file(GLOB_RECURSE sources RELATIVE ${ROOT} ${ROOT}/src/*.cpp ${ROOT}/src/*.h ${ROOT}/apps/*.cpp ${ROOT}/apps/*.h)
set(found 0)
foreach(source ${sources})
  if(source MATCHES "^src/platform/" OR source MATCHES "^apps/[^/]+/main\\.cpp$")
    continue()
  endif()
  file(STRINGS ${ROOT}/${source} lines REGEX "${include_line}")
  foreach(line ${lines})
    string(REGEX REPLACE ".*<([^>]+)>.*" "\\1" header "${line}")
    message("${source}: includes <${header}> outside src/platform/")
    math(EXPR found "${found} + 1")
  endforeach()
endforeach()
if(found GREATER 0)
  message(FATAL_ERROR "${found} OS header include(s) outside src/platform/; "
                      "put the call behind a platform part (see ARCHITECTURE.md)")
endif()
