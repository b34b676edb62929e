# The movie player's readers (GUIM and AVI from memory), on the stand-in core built for the host.
if(NOT TARGET nuvel_corelib_host)
  file(GLOB NUVEL_CORELIB_HOST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/target/corelib/*.cpp)
  add_library(nuvel_corelib_host STATIC ${NUVEL_CORELIB_HOST_SOURCES})
  target_include_directories(nuvel_corelib_host PUBLIC ${CMAKE_SOURCE_DIR}/target/corelib)
  target_link_libraries(nuvel_corelib_host PUBLIC jpeg)
endif()
nuvel_add_fuzzer(target_movie
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/target_movie.cpp ${CMAKE_SOURCE_DIR}/target/GUI/Core/GUI_MOVIE.cpp
  LIBS nuvel_corelib_host)
