# Install and export rules: `cmake --install <build>` puts the robo program in
# bin/, the three libraries in lib/, their headers under include/robo/ (included
# as "platform/core/World.h", "waves/WaveManager.h", "game/WaveSiteFile.h", as in
# the source tree), and a package config in lib/cmake/robo/, so another project
# can write
#   find_package(robo CONFIG REQUIRED)
#   target_link_libraries(app PRIVATE robo::logic)        # or robo::platform, robo::assembly
# tests/install/consumer is such a project; scripts/ci-install-check.sh builds it.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(ROBO_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/robo)
set(ROBO_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/robo)

foreach(layer platform logic assembly)
  set(target robo_${layer})
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${layer})
  # Headers come from the source tree while building and from include/robo once installed.
  set_property(TARGET ${target} PROPERTY INTERFACE_INCLUDE_DIRECTORIES
               "$<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>" "$<INSTALL_INTERFACE:${ROBO_INSTALL_INCLUDEDIR}>")
endforeach()
# The headers need C++20 in every project that includes them.
target_compile_features(robo_platform PUBLIC cxx_std_20)

install(TARGETS robo_platform robo_logic robo_assembly EXPORT robo-targets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(TARGETS robo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY platform progress frontend levelplay ads scene waves game
        DESTINATION ${ROBO_INSTALL_INCLUDEDIR}
        FILES_MATCHING PATTERN "*.h")
install(FILES docs/wave-site-format.md docs/wave-site.schema.json DESTINATION ${CMAKE_INSTALL_DOCDIR})

install(EXPORT robo-targets NAMESPACE robo:: FILE robo-targets.cmake DESTINATION ${ROBO_INSTALL_CMAKEDIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/robo-config.cmake.in
                              ${PROJECT_BINARY_DIR}/robo-config.cmake
                              INSTALL_DESTINATION ${ROBO_INSTALL_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/robo-config-version.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/robo-config.cmake ${PROJECT_BINARY_DIR}/robo-config-version.cmake
        DESTINATION ${ROBO_INSTALL_CMAKEDIR})
