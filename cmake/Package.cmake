# A Debian package of the installed layout through CPack (scripts/package.sh runs it). The
# dependencies come from the libraries the binaries link, through dpkg-shlibdeps.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarvo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "portrait one-finger action game: an office chair and slow motion")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Tap to push an office chair down an office floor, jump onto it and shoot the enemies in slow\n"
       "motion. Plays in a window with the mouse as the finger, or headless for automatic play.")
set(CPACK_PACKAGE_CONTACT "Tarvo developers <tarvo@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
include(CPack)
