# Scenor: screen descriptions (TOML) compiled into records, C, the binary form and the dump.
# Seeds: descriptions with every kind of rule, setup command, action and swipe.
if(TARGET scenor_core)
  nuvel_add_fuzzer(scenor SOURCES ${CMAKE_CURRENT_LIST_DIR}/scenor.cpp LIBS scenor_core)
endif()
