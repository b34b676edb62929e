# The stand-in core's JPEG decoding: libjpeg-turbo behind GUI_JPEG_Draw (the hosted builds') and
# the core's own baseline decoder (the emulated board's), on the stand-in core built for the host.
nuvel_add_fuzzer(target_jpeg SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/target_jpeg.cpp
  LIBS nuvel_corelib_host RUNS 6000)
