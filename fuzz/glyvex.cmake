# Glyvex: the "cmap" table reader (system fonts hand their tables to it as outside bytes).
# Seeds: the "cmap" tables of DejaVu Sans and Liberation Sans as Debian installs them, and a
# hand-made table of one segment.
if(TARGET glyvex_core)
  nuvel_add_fuzzer(glyvex_cmap SOURCES ${CMAKE_CURRENT_LIST_DIR}/glyvex_cmap.cpp LIBS glyvex_core)
endif()
# Glyvex: the XBF reader (seeds: small generated fonts of each type, with the screen builder's
# name trailer and without type trailer) and the C font reader (seeds: small C fonts as the
# writer produces them).
if(TARGET glyvex_core)
  nuvel_add_fuzzer(glyvex_xbf SOURCES ${CMAKE_CURRENT_LIST_DIR}/glyvex_xbf.cpp LIBS glyvex_core)
  nuvel_add_fuzzer(glyvex_cfont SOURCES ${CMAKE_CURRENT_LIST_DIR}/glyvex_cfont.cpp LIBS glyvex_core)
endif()
