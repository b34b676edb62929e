# NuvelView: the reader of the simulation's sections (headers, sizes, pixels, palette).
nuvel_add_fuzzer(nuvelview_sections
  SOURCES ${CMAKE_SOURCE_DIR}/nuvelview/fuzz/SECTION_fuzz.cpp
  LIBS nuvelview_core RUNS 16000)
