# `make package` (the `package` target): one Debian package of everything a game developer
# installs: the engine library with its public headers, CMake package and pkg-config file, the
# asset tools, the default font and sprite, the examples' sources, the lobby server and
# lobby-client. Installed under /usr; its dependencies are read from the binaries.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME gamekit)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "OpenGL 1.1 game engine library with asset tools, and a TCP/UDP game lobby server")
set(CPACK_PACKAGE_DESCRIPTION
    "The Engine shared library (math, frame tree, box, particles, TGA textures, MS3D models, bitmap font) with its headers, CMake package and pkg-config file; the asset tools make-font-tga, make-sprite-tga, make-checker-tga and obj2ms3d; a default font and particle sprite; the examples' sources; the lobby server and lobby-client.")
set(CPACK_PACKAGE_CONTACT "GameKit developers <gamekit@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# What a host that draws needs for its own GL calls and for a context (a window or offscreen).
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libgl-dev, libglut-dev, libegl-dev")
include(CPack)
