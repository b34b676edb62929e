# The simulation of target applications, part of the 32-bit target tree (included by
# target/CMakeLists.txt for target-i386): nuvel_sim (the section display driver and the run of
# a simulation, with the shared-memory and presence code of platform/ compiled 32-bit), the
# sample application of demo/app built on it (nuvel_sample_sim), and their test.
set(NUVEL_SIM_DIR "${CMAKE_SOURCE_DIR}/simulation")
set(NUVEL_PLATFORM_DIR "${CMAKE_SOURCE_DIR}/platform")
add_library(nuvel_sim STATIC "${NUVEL_SIM_DIR}/target/SIM.cpp" "${NUVEL_SIM_DIR}/target/SIM_Screens.cpp"
  "${NUVEL_SIM_DIR}/target/SIM_Live.cpp" "${NUVEL_SIM_DIR}/target/SIM_Test.cpp"
  "${NUVEL_PLATFORM_DIR}/sharedmem/SHM.cpp" "${NUVEL_PLATFORM_DIR}/presence/PRES.cpp"
  "${NUVEL_PLATFORM_DIR}/detach/DETACH.cpp")
target_include_directories(nuvel_sim PUBLIC "${NUVEL_SIM_DIR}" "${NUVEL_SIM_DIR}/target"
  "${NUVEL_PLATFORM_DIR}/sharedmem" "${NUVEL_PLATFORM_DIR}/presence" "${NUVEL_PLATFORM_DIR}/detach")
target_link_libraries(nuvel_sim PUBLIC nuvel_target nuvel_corelib rt)
target_include_directories(nuvel_sim PUBLIC "${CMAKE_SOURCE_DIR}/target/GUI/Kivo")

# The screen compiler's core (descriptions to records and their binary form, no resources),
# built 32-bit so that the tests run compiled descriptions through the real runtime.
set(NUVEL_SCENOR_DIR "${CMAKE_SOURCE_DIR}/scenor")
add_library(scenor_core_i386 STATIC "${NUVEL_SCENOR_DIR}/src/SCN_Compile.cpp" "${NUVEL_SCENOR_DIR}/src/SCN_Emit.cpp"
  "${NUVEL_SCENOR_DIR}/src/SCN_Binary.cpp" "${CMAKE_SOURCE_DIR}/textor/src/TEXTOR.cpp"
  "${NUVEL_PLATFORM_DIR}/safefile/SAFEFILE.cpp")
target_include_directories(scenor_core_i386 PUBLIC "${NUVEL_SCENOR_DIR}/src" "${CMAKE_SOURCE_DIR}/textor/src"
  "${NUVEL_PLATFORM_DIR}/safefile")
nuvel_add_gtest(scenor_runtime_test SOURCES "${NUVEL_SCENOR_DIR}/tests/SCN_Runtime_test.cpp"
  LIBS scenor_core_i386 nuvel_sim nuvel_target nuvel_corelib TIMEOUT 120)

# The sample application; its screens are compiled by scenor and its assets converted by the
# build (demo/app/App.cmake).
include("${CMAKE_SOURCE_DIR}/demo/app/App.cmake")
add_library(nuvel_sample_app STATIC ${NUVEL_APP_SOURCES} ${NUVEL_APP_SCRIPT_SOURCES})
nuvel_sample_assets(nuvel_sample_app)
target_include_directories(nuvel_sample_app PUBLIC "${NUVEL_APP_DIR}" "${CMAKE_SOURCE_DIR}/target/GUI/Kivo")
target_compile_options(nuvel_sample_app PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${NUVEL_TARGET_CXX_FLAGS}>)
target_link_libraries(nuvel_sample_app PUBLIC nuvel_target nuvel_corelib)
nuvel_add_program(nuvel_sample_sim SOURCES "${NUVEL_APP_DIR}/APP_SimMain.cpp"
  LIBS nuvel_sample_app nuvel_sim nuvel_target nuvel_testbench nuvel_corelib)

# The live preview follows a description with the host build's scenor (skips without it).
nuvel_add_gtest(sim_live_test SOURCES "${NUVEL_SIM_DIR}/tests/SIM_Live_test.cpp"
  LIBS nuvel_sim nuvel_target nuvel_testbench nuvel_corelib TIMEOUT 120)
target_compile_definitions(sim_live_test PRIVATE NUVEL_HOST_BIN="${NUVEL_HOST_BIN}")

nuvel_add_gtest(sim_app_test SOURCES "${NUVEL_SIM_DIR}/tests/SIM_App_test.cpp"
  LIBS nuvel_sample_app nuvel_sim nuvel_target nuvel_testbench nuvel_corelib TIMEOUT 120)

# The sample's own UI tests (app.toml [[tests]]) run by the host build's scenor in
# nuvel_sample_sim (skipped without the host build).
add_test(NAME sample_ui_tests
  COMMAND sh -c "[ -x \"$0\" ] || { echo \"needs $0 (build the host preset)\"; exit 77; }; exec \"$0\" test \"$1\" --sim \"$2\""
          "${CMAKE_SOURCE_DIR}/build/host/bin/scenor" "${NUVEL_APP_DIR}/app.toml" $<TARGET_FILE:nuvel_sample_sim>)
set_tests_properties(sample_ui_tests PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
add_dependencies(sim_app_test nuvel_sample_sim)  # the program is run by the test too
