# Glyvex: the "cmap" table reader (system fonts hand their tables to it as outside bytes).
# Seeds: the "cmap" tables of DejaVu Sans and Liberation Sans as Debian installs them, and a
# hand-made table of one segment.
if(TARGET glyvex_core)
  nuvel_add_fuzzer(glyvex_cmap SOURCES ${CMAKE_CURRENT_LIST_DIR}/glyvex_cmap.cpp LIBS glyvex_core RUNS 2700)
endif()
# Glyvex: the XBF reader (seeds: small generated fonts of each type, with the screen builder's
# name trailer and without type trailer) and the C font reader (seeds: small C fonts as the
# writer produces them).
if(TARGET glyvex_core)
  nuvel_add_fuzzer(glyvex_xbf SOURCES ${CMAKE_CURRENT_LIST_DIR}/glyvex_xbf.cpp LIBS glyvex_core RUNS 2100)
  nuvel_add_fuzzer(glyvex_cfont SOURCES ${CMAKE_CURRENT_LIST_DIR}/glyvex_cfont.cpp LIBS glyvex_core RUNS 1800)
endif()
# The BDF reader (fonts are outside text files) and the pattern file decoder. Seeds: a few
# glyphs of real fonts (4x6, nil2) and hand-made files with the format's special cases; pattern
# files in UTF-16 LE/BE, UTF-8 and Shift-JIS (the first byte of an input picks the encoding).
if(TARGET glyvex_core)
  nuvel_add_fuzzer(glyvex_bdf SOURCES ${CMAKE_CURRENT_LIST_DIR}/glyvex_bdf.cpp LIBS glyvex_core RUNS 3500)
  nuvel_add_fuzzer(glyvex_pattern SOURCES ${CMAKE_CURRENT_LIST_DIR}/glyvex_pattern.cpp LIBS glyvex_core)
endif()
# The command line: argument vectors decoded from the input (words split at zero bytes).
if(TARGET glyvex_core)
  nuvel_add_fuzzer(glyvex_cmdline SOURCES ${CMAKE_CURRENT_LIST_DIR}/glyvex_cmdline.cpp LIBS glyvex_core RUNS 3300)
endif()
