# The sample application's assets, converted by the build with the functions of
# cmake/NuvelAssets.cmake (pictor, glyvex and textor of the host build):
#   acLogo_dta       demo/samples/logo.bmp as a 24-bit streamed bitmap (true colour)
#   acDejaVu16_xbf   DejaVu Sans 16 px (ASCII, Latin-1, Latin Extended-A, dashes and quotes) as
#                    an external binary font of the extended type
#   acGreeting, acNext, acBack   the UTF-8 texts of assets/
# nuvel_sample_assets(TARGET) adds them to TARGET (one per build folder).
set(NUVEL_APP_DIR "${CMAKE_SOURCE_DIR}/demo/app")
set(NUVEL_APP_SOURCES "${NUVEL_APP_DIR}/APP.cpp" "${NUVEL_APP_DIR}/APP_Objects.cpp"
  "${NUVEL_APP_DIR}/APP_Screens.cpp")
# The pointer script (file access through the C library): for the simulation and the emulated
# board, not for a product.
set(NUVEL_APP_SCRIPT_SOURCES "${NUVEL_APP_DIR}/APP_Script.cpp")
function(nuvel_sample_assets target)
  nuvel_add_bitmap(${target} "${CMAKE_SOURCE_DIR}/demo/samples/logo.bmp" NAME acLogo_dta
    PALETTE rgb FORMAT 24 STREAMED)
  nuvel_add_font(${target} NAME acDejaVu16_xbf FACE "DejaVu Sans" HEIGHT 16 TYPE EXT XBF
    RANGES 20-7E A0-17F 2013-203A)
  foreach(t greeting next back)
    string(SUBSTRING "${t}" 0 1 first)
    string(TOUPPER "${first}" first)
    string(SUBSTRING "${t}" 1 -1 rest)
    nuvel_add_text(${target} "${NUVEL_APP_DIR}/assets/${t}.txt" NAME "ac${first}${rest}")
  endforeach()
endfunction()
