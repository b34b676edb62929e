# The screen runtime's resource and file access (streamed bitmaps and XBF fonts from files,
# texts), on the stand-in core built for the host.
nuvel_add_fuzzer(target_kivo
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/target_kivo.cpp ${CMAKE_SOURCE_DIR}/target/GUI/Kivo/Kivo.cpp
          ${CMAKE_SOURCE_DIR}/target/GUI/Kivo/Kivo_FileAccess.cpp
          ${CMAKE_SOURCE_DIR}/target/GUI/MemDev/GUIDEV_DrawBitmap.cpp
  LIBS nuvel_corelib_host RUNS 11000)
