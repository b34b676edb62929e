# Pictor's GIF, PNG, JPEG and ".sbmp" readers.
set(pictor_runs_gif 2100)
set(pictor_runs_sbmp 1500)
foreach(reader gif png jpeg sbmp)
  nuvel_add_fuzzer(pictor_${reader} SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/pictor_${reader}.cpp LIBS pictor_core
                   RUNS ${pictor_runs_${reader}})
endforeach()
