# Installing nuvel_target for firmware projects (target-arm): the archive, the public headers
# (the core-library headers the modules and generated sources include, and the drivers'
# configuration headers), a CMake package with the imported target Nuvel::target and the
# arm-none-eabi toolchain file. Included by target/CMakeLists.txt.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)
set(NUVEL_PKG_DIR "${CMAKE_INSTALL_LIBDIR}/cmake/NuvelTarget")
set_target_properties(nuvel_target PROPERTIES EXPORT_NAME target)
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
        DESTINATION "${NUVEL_PKG_DIR}")

# An outside firmware project configured against the installed package links a stub that
# uses a page-organised driver table.
add_test(NAME target_arm_package_links_firmware
  COMMAND sh "${CMAKE_CURRENT_SOURCE_DIR}/package/test_package.sh" "${CMAKE_BINARY_DIR}"
          "${CMAKE_CURRENT_SOURCE_DIR}" "${NUVEL_ARM_NM}")
set_tests_properties(target_arm_package_links_firmware PROPERTIES TIMEOUT 300)
