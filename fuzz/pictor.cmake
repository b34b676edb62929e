# Pictor's readers of outside data.
nuvel_add_fuzzer(pictor_bmp SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/pictor_bmp.cpp LIBS pictor_core RUNS 4400)
# The command line: argument vectors decoded from the input (words split at zero bytes).
nuvel_add_fuzzer(pictor_cmdline SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/pictor_cmdline.cpp LIBS pictor_core)
