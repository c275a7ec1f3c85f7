# Release archives, built with cpack from an installed tree (cmake/Install.cmake):
#
#   Windows (the win32 and win64 builds)  lorvane-<version>-win32.zip, -win64.zip
#   Linux                                 lorvane-<version>-linux-<processor>.tar.gz
#                                         and lorvane_<version>-1_<arch>.deb
#
# tools/ci/package.sh builds them and checks what is inside.
set(CPACK_PACKAGE_NAME lorvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "European call prices under the normal inverse Gaussian law, and their special functions")
set(CPACK_PACKAGE_CONTACT "lorvane developers")
set(CPACK_PACKAGE_VENDOR "The lorvane developers")
# BSD 3-Clause: every archive and package carries it (cmake/Install.cmake).
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_GENERATOR "")

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(CPACK_PACKAGE_FILE_NAME lorvane-${PROJECT_VERSION}-win32)
  else()
    set(CPACK_PACKAGE_FILE_NAME lorvane-${PROJECT_VERSION}-win64)
  endif()
  # The DLL keeps its symbols as the build links it; stripping would only
  # change the file, not what it exports.
  set(CPACK_STRIP_FILES OFF)
else()
  string(TOLOWER ${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR} platform)
  set(CPACK_GENERATOR "TGZ;DEB")
  set(CPACK_PACKAGE_FILE_NAME lorvane-${PROJECT_VERSION}-${platform})
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
  set(CPACK_DEBIAN_PACKAGE_SECTION science)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS "python3, python3-numpy, pkg-config")
  # The synopsis line is CPACK_PACKAGE_DESCRIPTION_SUMMARY.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
      "The shared and static libraries, the C header, a CMake package and a\n"
      "pkg-config file, the command-line tool lorvane and the Python package\n"
      "(in /usr/lib/lorvane/python).")
  string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION ${CPACK_DEBIAN_PACKAGE_DESCRIPTION})
endif()

include(CPack)
