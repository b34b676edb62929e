# Writes the compressed man page of a program from its --help output and a short description:
#   cmake -DPROG=<program> -DNAME=<name> [-DDESC=<description file>] -DOUT=<page.1.gz>
#         -DALL=<every program of the package, ;-separated> -P ManPage.cmake
# The description file's first line is the one-line summary (NAME section), the rest the
# description paragraph. Without one, the summary is "a program of the Nuvel tools" and the
# description is the text --help prints between its usage line and its options. The option
# list is kept as the program prints it. The page is compressed with gzip -9n (no name, no
# time stamp), as Debian installs man pages.
execute_process(COMMAND "${PROG}" --help OUTPUT_VARIABLE help RESULT_VARIABLE rc
                ERROR_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${PROG} --help failed (${rc})")
endif()
# The usage line ("Usage: name ..." in any case) and where the options begin: a line
# "Options:", else the first line that starts with "  -".
string(REGEX MATCH "^[Uu][Ss][Aa][Gg][Ee]: ([^\n]*)" m "${help}")
set(usage "${CMAKE_MATCH_1}")
string(FIND "${help}" "\nOptions:\n" at)
if(at LESS 0)
  string(REGEX MATCH "\n  -" m "${help}")
  string(FIND "${help}" "\n  -" at)
endif()
if(at LESS 0)
  string(LENGTH "${help}" at)
else()
  math(EXPR at "${at} + 1")
endif()
string(SUBSTRING "${help}" ${at} -1 body)
string(REGEX REPLACE "^Options:\n" "" body "${body}")
if(DESC)
  file(READ "${DESC}" text)
  string(FIND "${text}" "\n" nl)
  string(SUBSTRING "${text}" 0 ${nl} summary)
  math(EXPR nl "${nl} + 1")
  string(SUBSTRING "${text}" ${nl} -1 desc)
else()
  set(summary "a program of the Nuvel tools")
  string(SUBSTRING "${help}" 0 ${at} desc)
  string(REGEX REPLACE "^[^\n]*\n" "" desc "${desc}")
endif()
string(TOUPPER "${NAME}" upper)
# roff: backslashes doubled, lines that start with '.' or "'" protected.
foreach(v help desc summary body usage)
  string(REPLACE "\\" "\\\\" ${v} "${${v}}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" ${v} "${${v}}")
endforeach()
string(REPLACE "-" "\\-" summary "${summary}")
string(REGEX REPLACE "\\.gz$" "" page "${OUT}")
# SEE ALSO: the other programs of the package.
set(see "")
foreach(p ${ALL})
  if(NOT p STREQUAL NAME)
    string(APPEND see ".BR ${p} (1),\n")
  endif()
endforeach()
string(REGEX REPLACE ",\n$" "\n" see "${see}")
file(WRITE "${page}" ".TH ${upper} 1 \"\" \"Nuvel tools 6.10\" \"User Commands\"
.SH NAME
${NAME} \\- ${summary}
.SH SYNOPSIS
.nf
${usage}
.fi
.SH DESCRIPTION
${desc}
.SH OPTIONS
.nf
${body}
.fi
.SH SEE ALSO
${see}")
execute_process(COMMAND gzip -9n -f "${page}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "gzip of ${page} failed (${rc})")
endif()
