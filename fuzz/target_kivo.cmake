# The screen runtime's resource and file access (streamed bitmaps and XBF fonts from files,
# texts), on the stand-in core built for the host.
if(NOT TARGET nuvel_corelib_host)
  file(GLOB NUVEL_CORELIB_HOST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/target/corelib/*.cpp)
  add_library(nuvel_corelib_host STATIC ${NUVEL_CORELIB_HOST_SOURCES})
  target_include_directories(nuvel_corelib_host PUBLIC ${CMAKE_SOURCE_DIR}/target/corelib)
  target_link_libraries(nuvel_corelib_host PUBLIC jpeg)
endif()
nuvel_add_fuzzer(target_kivo
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/target_kivo.cpp ${CMAKE_SOURCE_DIR}/target/GUI/Kivo/Kivo.cpp
          ${CMAKE_SOURCE_DIR}/target/GUI/Kivo/Kivo_FileAccess.cpp
          ${CMAKE_SOURCE_DIR}/target/GUI/MemDev/GUIDEV_DrawBitmap.cpp
  LIBS nuvel_corelib_host RUNS 11000)
