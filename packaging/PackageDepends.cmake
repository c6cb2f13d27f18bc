# Read by cpack before it makes a package (CPACK_PROJECT_CONFIG_FILE): the Debian package's Depends,
# computed by dpkg-shlibdeps from the libraries the game's executables link (CPACK_QM_EXECUTABLES, the
# files that the package installs, before they are stripped).
#
# CPack can do the same by itself (CPACK_DEBIAN_PACKAGE_SHLIBDEPS), but it first runs `file` on every
# installed file, some six hundred of them, to find the executables: over a minute on a busy two-core
# machine, for names the build already knows.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(work ${CPACK_PACKAGE_DIRECTORY}/_shlibdeps)
  # dpkg-shlibdeps runs in a source package's folder: an empty debian/control stands for it.
  file(MAKE_DIRECTORY ${work}/debian)
  file(WRITE ${work}/debian/control "")
  execute_process(COMMAND dpkg-shlibdeps --ignore-missing-info -O ${CPACK_QM_EXECUTABLES}
                  WORKING_DIRECTORY ${work}
                  OUTPUT_VARIABLE found ERROR_VARIABLE problem RESULT_VARIABLE failed)
  file(REMOVE_RECURSE ${work})
  if(failed OR NOT found MATCHES "shlibs:Depends=([^\n]+)")
    message(FATAL_ERROR "dpkg-shlibdeps found no dependencies of ${CPACK_QM_EXECUTABLES}: ${problem}")
  endif()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")
endif()
