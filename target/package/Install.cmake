# Installing nuvel_target for firmware projects (target-arm): the archive, the public headers
# (the core-library headers the modules and generated sources include, and the drivers'
# configuration headers), a CMake package with the imported target Nuvel::target, the
# arm-none-eabi toolchain file and the asset functions (cmake/NuvelAssets.cmake). Optional for
# evaluation: Nuvel::evalcore (the stand-in core built for Cortex-M4, libnuvel_evalcore.a) and
# Nuvel::evalboard (start-up, semihosting system calls and linker script of the emulated
# MPS2 AN386 board, with its runner run-m4). Included by target/CMakeLists.txt.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)
set(NUVEL_PKG_DIR "${CMAKE_INSTALL_LIBDIR}/cmake/NuvelTarget")
set_target_properties(nuvel_target PROPERTIES EXPORT_NAME target)
# The evaluation core: the stand-in core library for the board, so that an application links
# and runs before its own core library is there. Not for products.
file(GLOB NUVEL_EVALCORE_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/corelib/*.cpp")
add_library(nuvel_evalcore STATIC ${NUVEL_EVALCORE_SOURCES})
target_include_directories(nuvel_evalcore PUBLIC "$<BUILD_INTERFACE:${NUVEL_COREINC}>"
                                                 "$<INSTALL_INTERFACE:include/nuvel>"
                                          PRIVATE /usr/include/stb)  # JPEG decoding
target_compile_definitions(nuvel_evalcore PRIVATE _GNU_SOURCE NUVEL_ON_BOARD=1)
target_compile_options(nuvel_evalcore PRIVATE -w $<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions -fno-rtti>)
set_target_properties(nuvel_evalcore PROPERTIES CXX_EXTENSIONS ON EXPORT_NAME evalcore)
install(TARGETS nuvel_evalcore EXPORT NuvelTargetTargets
  ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}/nuvel")
install(FILES "${CMAKE_CURRENT_SOURCE_DIR}/board/m4_startup.c" "${CMAKE_CURRENT_SOURCE_DIR}/board/m4_semihost.c"
              "${CMAKE_CURRENT_SOURCE_DIR}/board/m4_semihost.h" "${CMAKE_CURRENT_SOURCE_DIR}/board/mps2_an386.ld"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/nuvel/evalboard")
install(PROGRAMS "${CMAKE_CURRENT_SOURCE_DIR}/board/run-m4" DESTINATION "${NUVEL_PKG_DIR}")

install(TARGETS nuvel_target EXPORT NuvelTargetTargets
  ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}/nuvel"
  INCLUDES DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/nuvel")
file(GLOB NUVEL_CORE_HEADERS "${CMAKE_CURRENT_SOURCE_DIR}/corelib/*.h")
file(GLOB_RECURSE NUVEL_MODULE_HEADERS "${CMAKE_CURRENT_SOURCE_DIR}/GUI/*.h")
list(FILTER NUVEL_MODULE_HEADERS EXCLUDE REGEX "(_Private|_Format)\\.h$")
install(FILES ${NUVEL_CORE_HEADERS} ${NUVEL_MODULE_HEADERS} DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/nuvel")
install(EXPORT NuvelTargetTargets NAMESPACE Nuvel:: FILE NuvelTargetTargets.cmake DESTINATION "${NUVEL_PKG_DIR}")
configure_package_config_file("${CMAKE_CURRENT_SOURCE_DIR}/package/NuvelTargetConfig.cmake.in"
  "${CMAKE_CURRENT_BINARY_DIR}/NuvelTargetConfig.cmake" INSTALL_DESTINATION "${NUVEL_PKG_DIR}")
write_basic_package_version_file("${CMAKE_CURRENT_BINARY_DIR}/NuvelTargetConfigVersion.cmake"
  VERSION "${PROJECT_VERSION}" COMPATIBILITY SameMinorVersion)
install(FILES "${CMAKE_CURRENT_BINARY_DIR}/NuvelTargetConfig.cmake"
              "${CMAKE_CURRENT_BINARY_DIR}/NuvelTargetConfigVersion.cmake"
              "${CMAKE_SOURCE_DIR}/cmake/arm-none-eabi.cmake"
              "${CMAKE_SOURCE_DIR}/cmake/NuvelAssets.cmake" "${CMAKE_SOURCE_DIR}/cmake/NuvelAssetRun.cmake"
        DESTINATION "${NUVEL_PKG_DIR}")

# An outside firmware project configured against the installed package: its assets converted
# by the host programs (of the host build, on the PATH), linked with the evaluation core into a
# full image that runs on the emulated board; what each change rebuilds.
add_test(NAME target_arm_package_links_firmware
  COMMAND sh "${CMAKE_CURRENT_SOURCE_DIR}/package/test_package.sh" "${CMAKE_BINARY_DIR}"
          "${CMAKE_CURRENT_SOURCE_DIR}" "${NUVEL_ARM_NM}" "${NUVEL_HOST_BIN}")
set_tests_properties(target_arm_package_links_firmware PROPERTIES TIMEOUT 300)
# Wrong calls of the asset functions are refused when configuring, with their messages.
add_test(NAME target_arm_asset_functions_refuse_wrong_calls
  COMMAND sh "${CMAKE_CURRENT_SOURCE_DIR}/package/test_asset_errors.sh" "${CMAKE_SOURCE_DIR}")
set_tests_properties(target_arm_asset_functions_refuse_wrong_calls PROPERTIES TIMEOUT 120)
