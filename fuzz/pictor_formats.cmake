# Pictor's GIF, PNG, JPEG and ".sbmp" readers.
foreach(reader gif png jpeg sbmp)
  nuvel_add_fuzzer(pictor_${reader} SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/pictor_${reader}.cpp LIBS pictor_core)
endforeach()
