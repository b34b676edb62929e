# Pictor's palette-file reader.
nuvel_add_fuzzer(pictor_palfile SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/pictor_palfile.cpp LIBS pictor_core)
