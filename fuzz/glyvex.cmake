# Glyvex: the "cmap" table reader (system fonts hand their tables to it as outside bytes).
# Seeds: the "cmap" tables of DejaVu Sans and Liberation Sans as Debian installs them, and a
# hand-made table of one segment.
if(TARGET glyvex_core)
  nuvel_add_fuzzer(glyvex_cmap SOURCES ${CMAKE_CURRENT_LIST_DIR}/glyvex_cmap.cpp LIBS glyvex_core)
endif()
# The command line: argument vectors decoded from the input (words split at zero bytes).
if(TARGET glyvex_core)
  nuvel_add_fuzzer(glyvex_cmdline SOURCES ${CMAKE_CURRENT_LIST_DIR}/glyvex_cmdline.cpp LIBS glyvex_core)
endif()
