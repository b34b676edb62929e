# The stand-in core's JPEG decoding: libjpeg-turbo behind GUI_JPEG_Draw (the hosted builds') and
# the core's own baseline decoder (the emulated board's), on the stand-in core built for the host.
if(NOT TARGET nuvel_corelib_host)
  file(GLOB NUVEL_CORELIB_HOST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/target/corelib/*.cpp)
  add_library(nuvel_corelib_host STATIC ${NUVEL_CORELIB_HOST_SOURCES})
  target_include_directories(nuvel_corelib_host PUBLIC ${CMAKE_SOURCE_DIR}/target/corelib)
  target_link_libraries(nuvel_corelib_host PUBLIC jpeg)
endif()
nuvel_add_fuzzer(target_jpeg SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/target_jpeg.cpp
  LIBS nuvel_corelib_host RUNS 6000)
