# The movie player's readers (GUIM and AVI from memory), on the stand-in core built for the host.
nuvel_add_fuzzer(target_movie
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/target_movie.cpp ${CMAKE_SOURCE_DIR}/target/GUI/Core/GUI_MOVIE.cpp
  LIBS nuvel_corelib_host)
