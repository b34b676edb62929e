# The sample application's screens, compiled by the build: demo/app/app.toml through scenor
# (nuvel_add_screens of cmake/NuvelAssets.cmake, with the host build's scenor) into
# <build>/target/nuvel_assets/sample_screens.c and .h: the records of the three screens and
# their resources (the logo, the photograph and the switch's images as streamed bitmaps, DejaVu
# Sans 16 px as an external binary font, the texts in German and English). Every image and font
# app.toml names is an input. nuvel_sample_assets(TARGET) adds them to TARGET (one per build
# folder); the folder of sample_screens.h is on TARGET's public include path, since APP.h
# includes it.
set(NUVEL_APP_DIR "${CMAKE_SOURCE_DIR}/demo/app")
set(NUVEL_APP_SOURCES "${NUVEL_APP_DIR}/APP.cpp" "${NUVEL_APP_DIR}/APP_Objects.cpp")
# The pointer script (file access through the C library): for the simulation and the emulated
# board, not for a product.
set(NUVEL_APP_SCRIPT_SOURCES "${NUVEL_APP_DIR}/APP_Script.cpp")
function(nuvel_sample_assets target)
  nuvel_add_screens(${target} "${NUVEL_APP_DIR}/app.toml")
  target_include_directories(${target} PUBLIC "${CMAKE_CURRENT_BINARY_DIR}/nuvel_assets")
endfunction()
