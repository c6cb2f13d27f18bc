# Writes the Debian changelog of the package from the release notes (NEWS): one entry per release, its
# bullet points as the changes, signed by the maintainer on the release's date.
#
#   cmake -DNEWS=... -DOUT=... -DPACKAGE=... -DMAINTAINER="Name <address>" -P changelog.cmake
#
# NEWS holds, per release, "Version X" over a line of "~", "Released: YYYY-MM-DD", then sections of
# " * " points whose further lines are indented.
foreach(name NEWS OUT PACKAGE MAINTAINER)
  if(NOT DEFINED ${name})
    message(FATAL_ERROR "changelog.cmake needs -D${name}=...")
  endif()
endforeach()

file(STRINGS ${NEWS} lines ENCODING UTF-8)
set(text "")
set(version "")
set(points "")

# Closes the entry being read: its points and the signature line with its date in the form of
# Debian's changelogs (RFC 5322).
macro(close_entry)
  if(version)
    if(NOT released)
      message(FATAL_ERROR "${NEWS}: version ${version} has no 'Released:' line")
    endif()
    execute_process(COMMAND date -u -R -d "${released}" OUTPUT_VARIABLE stamp
                    OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "${NEWS}: '${released}' is not a date")
    endif()
    string(APPEND text "${PACKAGE} (${version}) unstable; urgency=medium\n\n${points}\n -- ${MAINTAINER}  ${stamp}\n\n")
  endif()
endmacro()

foreach(line IN LISTS lines)
  if(line MATCHES "^Version (.+)$")
    close_entry()
    set(version ${CMAKE_MATCH_1})
    set(released "")
    set(points "")
  elseif(line MATCHES "^Released: *(.+)$")
    set(released ${CMAKE_MATCH_1})
  elseif(line MATCHES "^ \\* (.*)$")
    string(APPEND points "  * ${CMAKE_MATCH_1}\n")
  elseif(line MATCHES "^   +(.*)$")
    string(APPEND points "    ${CMAKE_MATCH_1}\n")
  endif()
endforeach()
close_entry()
if(NOT text)
  message(FATAL_ERROR "${NEWS} names no release")
endif()
string(REGEX REPLACE "\n\n$" "\n" text "${text}")
file(WRITE ${OUT} "${text}")
