# Shared build settings and helpers of the Nuvel build.
#
#   nuvel_add_program(NAME SOURCES ... LIBS ...)   a host program, lands in <build>/bin
#   nuvel_add_gtest(NAME SOURCES ... LIBS ...)     a GoogleTest executable registered with CTest
#
# Every test gets these compile definitions so it can find its data without a working directory:
#   NUVEL_SOURCE_DIR   the repository root
#   NUVEL_CORPUS_DIR   testdata/ of the repository (public test data, see testdata/README.md)
#   NUVEL_BIN_DIR      <build>/bin, where the host programs land
#   NUVEL_GUI_H_DIR    target/corelib, for compiling generated C sources

set(NUVEL_BIN_DIR "${CMAKE_BINARY_DIR}/bin")
set(NUVEL_CORPUS_DIR "${CMAKE_SOURCE_DIR}/testdata")

if(NUVEL_KIND STREQUAL "host" OR NUVEL_KIND STREQUAL "fuzz")
  set(CMAKE_CXX_STANDARD 20)
  set(CMAKE_CXX_STANDARD_REQUIRED ON)
  set(CMAKE_C_STANDARD 99)
  add_compile_options(-Wall -Wextra)
  if(NUVEL_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
  endif()
  if(NUVEL_KIND STREQUAL "fuzz")
    # Undefined behaviour is a finding like a memory fault: it stops the run and keeps the input.
    # The C++ library's templates are not counted as coverage (see fuzz/coverage-ignore.txt).
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined
                        -fsanitize-coverage-ignorelist=${CMAKE_SOURCE_DIR}/fuzz/coverage-ignore.txt)
    add_link_options(-fsanitize=address,undefined)
  endif()
endif()

set(NUVEL_BUILD_TESTS ON)
set(NUVEL_BUILD_PROGRAMS ON)
if(NUVEL_KIND STREQUAL "fuzz" OR NUVEL_KIND STREQUAL "target-arm")
  set(NUVEL_BUILD_TESTS OFF)
endif()
if(NUVEL_KIND STREQUAL "fuzz" OR NUVEL_KIND STREQUAL "target-m4")
  set(NUVEL_BUILD_PROGRAMS OFF)
endif()

if(NUVEL_BUILD_TESTS AND NUVEL_KIND STREQUAL "host")
  enable_testing()
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(NUVEL_KIND STREQUAL "fuzz" OR NUVEL_KIND MATCHES "^target-")
  enable_testing()
endif()

function(nuvel_add_program name)
  cmake_parse_arguments(P "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT NUVEL_BUILD_PROGRAMS)
    return()
  endif()
  add_executable(${name} ${P_SOURCES})
  target_link_libraries(${name} PRIVATE ${P_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${NUVEL_BIN_DIR}")
endfunction()

function(nuvel_test_definitions target)
  target_compile_definitions(${target} PRIVATE
    NUVEL_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    NUVEL_CORPUS_DIR="${NUVEL_CORPUS_DIR}"
    NUVEL_BIN_DIR="${NUVEL_BIN_DIR}"
    NUVEL_GUI_H_DIR="${CMAKE_SOURCE_DIR}/target/corelib")
endfunction()

function(nuvel_add_gtest name)
  cmake_parse_arguments(P "" "TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
  if(NOT NUVEL_BUILD_TESTS)
    return()
  endif()
  if(NOT P_TIMEOUT)
    set(P_TIMEOUT 600)
  endif()
  add_executable(${name} ${P_SOURCES})
  target_link_libraries(${name} PRIVATE ${P_LIBS} GTest::gtest GTest::gtest_main)
  nuvel_test_definitions(${name})
  if(NUVEL_KIND STREQUAL "target-m4")
    # On the emulated board one CTest test runs the whole program (an emulator start each).
    target_link_libraries(${name} PRIVATE nuvel_board)
    target_link_options(${name} PRIVATE ${NUVEL_BOARD_LINK_OPTIONS})
    set_target_properties(${name} PROPERTIES SUFFIX ".elf")
    add_test(NAME ${name} COMMAND "${NUVEL_BOARD_RUN}" $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES TIMEOUT ${P_TIMEOUT}
      ENVIRONMENT "${P_ENV}")
    return()
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 120
    PROPERTIES TIMEOUT ${P_TIMEOUT} ENVIRONMENT "${P_ENV}")
endfunction()

# Target trees convert assets with the host programs of the host build (cmake/NuvelAssets.cmake);
# NUVEL_HOST_BIN points elsewhere when that build lives elsewhere. The programs need not exist
# when configuring: a conversion without them fails and says how to build them.
if(NUVEL_KIND MATCHES "^target-")
  set(NUVEL_HOST_BIN "${CMAKE_SOURCE_DIR}/build/host/bin" CACHE PATH
      "Folder of the host programs (pictor, glyvex, textor, scenor) that convert assets")
  foreach(tool pictor glyvex textor scenor)
    string(TOUPPER "${tool}" up)
    set(NUVEL_${up} "${NUVEL_HOST_BIN}/${tool}" CACHE FILEPATH "The host program ${tool}")
  endforeach()
  include(NuvelAssets)
endif()
