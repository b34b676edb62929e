# Pictor's readers of outside data.
nuvel_add_fuzzer(pictor_bmp SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/pictor_bmp.cpp LIBS pictor_core)
