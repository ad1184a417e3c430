# Installs the engine as a package that hosts consume with find_package(Engine CONFIG)
# (target Engine::Engine) or with pkg-config (module "engine").
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(TARGETS Engine EXPORT EngineTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The public headers only, each in its family's folder.
foreach(header IN LISTS ENGINE_PUBLIC_HEADERS)
  get_filename_component(folder ${header} DIRECTORY)
  install(FILES ${PROJECT_SOURCE_DIR}/Engine/${header}
      DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/Engine/${folder})
endforeach()
install(EXPORT EngineTargets
    NAMESPACE Engine::
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Engine)

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/EngineConfig.cmake.in
    ${CMAKE_CURRENT_BINARY_DIR}/EngineConfig.cmake
    INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Engine)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/EngineConfigVersion.cmake
    VERSION ${PROJECT_VERSION}
    COMPATIBILITY SameMajorVersion)
install(FILES
    ${CMAKE_CURRENT_BINARY_DIR}/EngineConfig.cmake
    ${CMAKE_CURRENT_BINARY_DIR}/EngineConfigVersion.cmake
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Engine)

# The .pc file finds the prefix from where it lies, so that a tree installed with
# `cmake --install --prefix DIR`, or moved, still names its own folders.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(ENGINE_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH ENGINE_PC_UP "/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/")
  string(REGEX REPLACE "/$" "" ENGINE_PC_UP "${ENGINE_PC_UP}")
  set(ENGINE_PC_PREFIX "\${pcfiledir}/${ENGINE_PC_UP}")
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/engine.pc.in
    ${CMAKE_CURRENT_BINARY_DIR}/engine.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/engine.pc
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
