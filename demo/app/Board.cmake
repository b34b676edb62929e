# The sample application for the Cortex-M4 (target-arm tree): its sources and its compiled
# screens (App.cmake) with nuvel_target, linked into one relocatable image that leaves only the core
# library (and the C run-time) to the board project's link. Checked like the archive: every
# name it leaves undefined must be a core or run-time name. The demo prints its section sizes.
include("${CMAKE_SOURCE_DIR}/demo/app/App.cmake")
add_executable(nuvel_sample_m4 ${NUVEL_APP_SOURCES} "${NUVEL_APP_DIR}/APP_BoardMain.cpp")
nuvel_sample_assets(nuvel_sample_m4)
target_include_directories(nuvel_sample_m4 PRIVATE "${NUVEL_COREINC}" "${CMAKE_SOURCE_DIR}/target/GUI/Kivo"
  "${CMAKE_SOURCE_DIR}/target/GUI/DisplayDriver" "${NUVEL_APP_DIR}")
target_compile_options(nuvel_sample_m4 PRIVATE -Wall -Wextra)
target_link_libraries(nuvel_sample_m4 PRIVATE nuvel_target)
target_link_options(nuvel_sample_m4 PRIVATE -nostdlib -Wl,-r -Wl,--gc-sections -Wl,-e,main)
set_target_properties(nuvel_sample_m4 PROPERTIES SUFFIX ".o")
add_test(NAME target_arm_sample_undefined_symbols
  COMMAND "${CMAKE_COMMAND}" -DNM=${NUVEL_ARM_NM} -DARCHIVE=$<TARGET_FILE:nuvel_sample_m4>
          -DALLOWED=${CMAKE_CURRENT_SOURCE_DIR}/cmake/allowed_undefined.txt
          -P "${CMAKE_CURRENT_SOURCE_DIR}/cmake/CheckUndefined.cmake")
