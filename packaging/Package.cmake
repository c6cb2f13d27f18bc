# The Debian package, made by CPack from what `cmake --install` puts under /usr (packaging/CMakeLists.txt):
#
#   cpack --config build/CPackConfig.cmake -B DIR    (scripts/package does it on a build of its own)
#
# Its dependencies are read from the libraries the executables link (dpkg-shlibdeps, in
# PackageDepends.cmake); the executables are stripped.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillmoor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Quillmoor developers")
set(CPACK_PACKAGE_CONTACT ${QM_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# The synopsis, then the extended description.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "puzzle game of coloured balls moved into lines")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Quillmoor is a casual puzzle game for one player. Pick up a ball and send
it to a free cell of the board: it travels there only along a free path.
Three or more balls of one colour in a row, a column or a diagonal vanish
for points, and after each move new balls grow.
.
The puzzle levels hide plates under the cells, cleared by lines made on
them. Locked cells and special balls, an endless challenge, a house to
build up with the money won and several players with their own progress
come along the way.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${QM_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${QM_WEB_ADDRESS})
set(CPACK_QM_EXECUTABLES ${QM_STAGE_DIR}/quillmoor ${QM_STAGE_DIR}/quillmoor-drive)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/PackageDepends.cmake)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
