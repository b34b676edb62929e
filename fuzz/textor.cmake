# Textor: its argument parser and its conversion of outside text (in pieces and from a file).
# Seeds: texts with and without byte-order mark, escapes, hex digits after escapes, zero bytes.
if(TARGET textor_core)
  nuvel_add_fuzzer(textor_convert SOURCES ${CMAKE_CURRENT_LIST_DIR}/textor_convert.cpp LIBS textor_core RUNS 5000)
endif()
