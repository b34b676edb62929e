# Writes the man page of a program from its --help output and a short description:
#   cmake -DPROG=<program> -DNAME=<name> -DDESC=<description file> -DOUT=<page.1> -P ManPage.cmake
# The description file's first line is the one-line summary (NAME section), the rest the
# description paragraph. The option list is kept as the program prints it.
execute_process(COMMAND "${PROG}" --help OUTPUT_VARIABLE help RESULT_VARIABLE rc
                ERROR_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${PROG} --help failed (${rc})")
endif()
file(READ "${DESC}" text)
string(FIND "${text}" "\n" nl)
string(SUBSTRING "${text}" 0 ${nl} summary)
math(EXPR nl "${nl} + 1")
string(SUBSTRING "${text}" ${nl} -1 desc)
string(TOUPPER "${NAME}" upper)
# roff: backslashes doubled, lines that start with '.' or "'" protected.
foreach(v help desc summary)
  string(REPLACE "\\" "\\\\" ${v} "${${v}}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" ${v} "${${v}}")
endforeach()
string(REGEX MATCH "^Usage: ([^\n]*)" m "${help}")
set(usage "${CMAKE_MATCH_1}")
# The options: what follows the description (the program's list, then --help and --version).
string(FIND "${help}" "\nOptions:\n" at)
if(at LESS 0)
  string(FIND "${help}" "\n  --help" at)
endif()
math(EXPR at "${at} + 1")
string(SUBSTRING "${help}" ${at} -1 body)
string(REGEX REPLACE "^Options:\n" "" body "${body}")
string(REPLACE "-" "\\-" summary "${summary}")
file(WRITE "${OUT}" ".TH ${upper} 1 \"\" \"Nuvel tools 6.10\" \"User Commands\"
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
.BR pictor (1),
.BR glyvex (1),
.BR nuvelview (1),
.BR textor (1),
.BR nuvelsim (1)
")
