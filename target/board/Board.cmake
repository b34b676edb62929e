# The emulated Cortex-M4 board (target-m4): the target modules, the stand-in core, the test
# bench, GoogleTest and the target tests built for Cortex-M4 Thumb and run under
# qemu-system-arm's MPS2 AN386 machine through target/board/run-m4. Included by
# target/CMakeLists.txt, which then declares the libraries and tests as for target-i386.

set(NUVEL_BOARD_DIR "${CMAKE_CURRENT_LIST_DIR}")
set(NUVEL_BOARD_RUN "${NUVEL_BOARD_DIR}/run-m4")
# newlib declares its POSIX parts (fileno, strdup, ...) only with extensions or _GNU_SOURCE.
set(CMAKE_CXX_EXTENSIONS ON)
set(CMAKE_C_EXTENSIONS ON)
add_compile_options(-Wall -Wextra -DNUVEL_ON_BOARD=1 -D_GNU_SOURCE)

# Startup, vectors and semihosting: linked as objects into every test program.
add_library(nuvel_board OBJECT "${NUVEL_BOARD_DIR}/m4_startup.c" "${NUVEL_BOARD_DIR}/m4_semihost.c")
set(NUVEL_BOARD_LINK_OPTIONS -nostartfiles -T "${NUVEL_BOARD_DIR}/mps2_an386.ld"
    -Wl,--gc-sections -Wl,--no-warn-rwx-segments)

# GoogleTest without threads, POSIX regular expressions or stream redirection (no OS here).
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
foreach(t gtest gtest_main)
  target_compile_definitions(${t} PUBLIC GTEST_HAS_PTHREAD=0 GTEST_HAS_POSIX_RE=0
                             GTEST_HAS_STREAM_REDIRECTION=0)
  target_compile_definitions(${t} PRIVATE _POSIX_PATH_MAX=256)
  target_compile_options(${t} PRIVATE -w)
endforeach()
if(NOT TARGET GTest::gtest)
  add_library(GTest::gtest ALIAS gtest)
  add_library(GTest::gtest_main ALIAS gtest_main)
endif()

# Test programs that need a hosted system and are not built for the board, one per line:
# NAME  reason. Everything else runs there.
set(NUVEL_BOARD_SKIPPED_PROGRAMS "")
file(STRINGS "${NUVEL_BOARD_DIR}/hosted_only.txt" _lines REGEX "^[A-Za-z0-9_]+[ \t]")
foreach(l ${_lines})
  string(REGEX MATCH "^[A-Za-z0-9_]+" n "${l}")
  list(APPEND NUVEL_BOARD_SKIPPED_PROGRAMS "${n}")
endforeach()

# The instruction-counting plugin for the emulator (a host shared object).
find_program(NUVEL_HOST_CC NAMES cc gcc REQUIRED NO_CMAKE_FIND_ROOT_PATH)
set(NUVEL_INSNCOUNT "${CMAKE_BINARY_DIR}/libinsncount.so")
add_custom_command(OUTPUT "${NUVEL_INSNCOUNT}"
  COMMAND "${NUVEL_HOST_CC}" -shared -fPIC -O2 -Wall -Wextra -o "${NUVEL_INSNCOUNT}"
          "${NUVEL_BOARD_DIR}/plugin/insncount.c"
  DEPENDS "${NUVEL_BOARD_DIR}/plugin/insncount.c" "${NUVEL_BOARD_DIR}/plugin/qemu_plugin_api.h"
  VERBATIM)
add_custom_target(nuvel_insncount ALL DEPENDS "${NUVEL_INSNCOUNT}")

# Checks of the board itself: the plugin counts a hand-counted loop exactly, and a fault that
# only the board's ABI shows (plain char unsigned) is caught there.
add_executable(insncount_probe "${NUVEL_BOARD_DIR}/probes/insncount_probe.c")
target_link_libraries(insncount_probe PRIVATE nuvel_board)
target_link_options(insncount_probe PRIVATE ${NUVEL_BOARD_LINK_OPTIONS})
set_target_properties(insncount_probe PROPERTIES SUFFIX ".elf")
add_test(NAME board_insncount_counts_hand_counted_loop
  COMMAND "${CMAKE_COMMAND}" -DELF=$<TARGET_FILE:insncount_probe> -DPLUGIN=${NUVEL_INSNCOUNT}
          -DRUN=${NUVEL_BOARD_RUN} -DNM=${CMAKE_NM} -DWORK=${CMAKE_BINARY_DIR}
          -P "${NUVEL_BOARD_DIR}/probes/CheckInsnCount.cmake")
set_tests_properties(board_insncount_counts_hand_counted_loop PROPERTIES TIMEOUT 60)

add_executable(plain_char_probe_test "${NUVEL_BOARD_DIR}/probes/plain_char_probe_test.cpp")
target_link_libraries(plain_char_probe_test PRIVATE nuvel_board GTest::gtest GTest::gtest_main)
target_link_options(plain_char_probe_test PRIVATE ${NUVEL_BOARD_LINK_OPTIONS})
set_target_properties(plain_char_probe_test PROPERTIES SUFFIX ".elf")
add_test(NAME board_catches_plain_char_fault
  COMMAND "${NUVEL_BOARD_RUN}" $<TARGET_FILE:plain_char_probe_test>)
set_tests_properties(board_catches_plain_char_fault PROPERTIES TIMEOUT 60
  PASS_REGULAR_EXPRESSION "FAILED  \\] PlainCharProbe.EndMarkerStopsTheCount")
