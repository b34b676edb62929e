# The sample application as a linked firmware image for the emulated Cortex-M4 (target-m4
# tree): APP_EvalMain.cpp on nuvel_target, the stand-in core built for the board (the
# evaluation core) and the board support of target/board, with a controller model of the test
# bench as its display. Its test runs the image and the simulation through the same pointer
# script and compares every frame (demo/app/board-road.sh); the simulation comes from the
# target-i386 tree (NUVEL_SAMPLE_SIM), which ./nuvel test builds first.
include("${CMAKE_SOURCE_DIR}/demo/app/App.cmake")
add_executable(nuvel_sample_board ${NUVEL_APP_SOURCES} ${NUVEL_APP_SCRIPT_SOURCES}
  "${NUVEL_APP_DIR}/APP_EvalMain.cpp")
nuvel_sample_assets(nuvel_sample_board)
target_include_directories(nuvel_sample_board PRIVATE "${NUVEL_APP_DIR}" "${CMAKE_SOURCE_DIR}/target/GUI/Kivo"
  "${CMAKE_SOURCE_DIR}/target/GUI/DisplayDriver" "${CMAKE_SOURCE_DIR}/target/testbench" "${CMAKE_SOURCE_DIR}/bench")
target_compile_options(nuvel_sample_board PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${NUVEL_TARGET_CXX_FLAGS}>)
target_link_libraries(nuvel_sample_board PRIVATE nuvel_board nuvel_target nuvel_testbench nuvel_corelib)
target_link_options(nuvel_sample_board PRIVATE ${NUVEL_BOARD_LINK_OPTIONS}
  "-Wl,-Map=${CMAKE_CURRENT_BINARY_DIR}/nuvel_sample_board.map")
set_target_properties(nuvel_sample_board PROPERTIES SUFFIX ".elf")

set(NUVEL_SAMPLE_SIM "${CMAKE_SOURCE_DIR}/build/target-i386/bin/nuvel_sample_sim" CACHE FILEPATH
    "The sample application's simulation (target-i386 tree) the board frames are compared with")
add_test(NAME board_sample_frames_equal_simulation
  COMMAND bash "${NUVEL_APP_DIR}/board-road.sh" $<TARGET_FILE:nuvel_sample_board>
          "${NUVEL_SAMPLE_SIM}" "${NUVEL_INSNCOUNT}" "${NUVEL_APP_DIR}/road.script"
          "${CMAKE_CURRENT_BINARY_DIR}/sample_road")
set_tests_properties(board_sample_frames_equal_simulation PROPERTIES TIMEOUT 300)
