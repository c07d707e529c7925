include(CMakePackageConfigHelpers)

set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/ZTPlayer)
install(TARGETS ZTPlayer EXPORT ZTPlayer)
install(DIRECTORY include/ztplayer TYPE INCLUDE)
install(EXPORT ZTPlayer NAMESPACE ZTPlayer:: FILE ZTPlayerConfig.cmake DESTINATION ${package_dir})
write_basic_package_version_file(ZTPlayerConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/ZTPlayerConfigVersion.cmake DESTINATION ${package_dir})

# The pkg-config file finds the prefix from its own place, so the installed tree can be moved.
file(RELATIVE_PATH ZT_PKGCONFIG_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
configure_file(cmake/ztplayer.pc.in ztplayer.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/ztplayer.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
