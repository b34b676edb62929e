# The simulation of target applications, part of the 32-bit target tree (included by
# target/CMakeLists.txt for target-i386): nuvel_sim (the section display driver and the run of
# a simulation, with the shared-memory and presence code of platform/ compiled 32-bit), the
# sample application of demo/app built on it (nuvel_sample_sim), and their test.
set(NUVEL_SIM_DIR "${CMAKE_SOURCE_DIR}/simulation")
set(NUVEL_PLATFORM_DIR "${CMAKE_SOURCE_DIR}/platform")
add_library(nuvel_sim STATIC "${NUVEL_SIM_DIR}/target/SIM.cpp"
  "${NUVEL_PLATFORM_DIR}/sharedmem/SHM.cpp" "${NUVEL_PLATFORM_DIR}/presence/PRES.cpp"
  "${NUVEL_PLATFORM_DIR}/detach/DETACH.cpp")
target_include_directories(nuvel_sim PUBLIC "${NUVEL_SIM_DIR}" "${NUVEL_SIM_DIR}/target"
  "${NUVEL_PLATFORM_DIR}/sharedmem" "${NUVEL_PLATFORM_DIR}/presence" "${NUVEL_PLATFORM_DIR}/detach")
target_link_libraries(nuvel_sim PUBLIC nuvel_corelib rt)

# The sample application with the converted assets kept beside it (demo/app/generated; the
# demo converts them afresh and builds the same sources by hand).
set(NUVEL_APP_DIR "${CMAKE_SOURCE_DIR}/demo/app")
add_library(nuvel_sample_app STATIC "${NUVEL_APP_DIR}/APP.cpp" "${NUVEL_APP_DIR}/APP_Objects.cpp"
  "${NUVEL_APP_DIR}/APP_Screens.cpp" "${NUVEL_APP_DIR}/generated/logo_dta.c"
  "${NUVEL_APP_DIR}/generated/DejaVu16_xbf.c")
target_include_directories(nuvel_sample_app PUBLIC "${NUVEL_APP_DIR}" "${CMAKE_SOURCE_DIR}/target/GUI/Kivo"
  PRIVATE "${NUVEL_APP_DIR}/generated")
target_compile_options(nuvel_sample_app PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${NUVEL_TARGET_CXX_FLAGS}>)
target_link_libraries(nuvel_sample_app PUBLIC nuvel_target nuvel_corelib)
nuvel_add_program(nuvel_sample_sim SOURCES "${NUVEL_APP_DIR}/APP_SimMain.cpp"
  LIBS nuvel_sample_app nuvel_sim nuvel_target nuvel_testbench nuvel_corelib)

nuvel_add_gtest(sim_app_test SOURCES "${NUVEL_SIM_DIR}/tests/SIM_App_test.cpp"
  LIBS nuvel_sample_app nuvel_sim nuvel_target nuvel_testbench nuvel_corelib TIMEOUT 120)
add_dependencies(sim_app_test nuvel_sample_sim)  # the program is run by the test too
