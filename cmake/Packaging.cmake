# `cpack -G DEB` in a build directory makes a Debian package of what `cmake --install` installs
# (the client, its screens and configuration, the desktop entry and the icon) under /usr, with
# stripped binaries. The libraries it needs are found by dpkg-shlibdeps; a Japanese font is a
# dependency of its own, since the client cannot draw its texts without one.
set(CPACK_PACKAGE_NAME corvel)
set(CPACK_PACKAGE_VENDOR "Corvel")
set(CPACK_PACKAGE_CONTACT "Corvel developers <corvel@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Collect, draw and trade player cards")
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fontconfig, fonts-noto-cjk | fonts-japanese-gothic")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
include(CPack)
