# SPDX-License-Identifier: BSD-3-Clause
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
  # The .tar.gz is one archive of the runtime, development files, tool,
  # Python package and licence; the .deb files are one per group below. The
  # choice per generator is made at cpack time (packaging/cpack_options.cmake).
  set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/packaging/cpack_options.cmake)
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL runtime dev python tool licence archive_readme
      runtime_debian_doc dev_debian_doc python_debian_doc tool_debian_doc)
  # The .tar.gz's README: where things are, and how programs find the
  # libraries at run time.
  set(LORVANE_LIBDIR ${CMAKE_INSTALL_LIBDIR})
  set(LORVANE_PYTHON_DIR ${LORVANE_PYTHON_INSTALL_DIR})
  configure_file(${PROJECT_SOURCE_DIR}/packaging/linux/README.txt ${PROJECT_BINARY_DIR}/packaging/README.txt @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/README.txt DESTINATION . COMPONENT archive_readme
          EXCLUDE_FROM_ALL)

  # The Debian packages, split as Debian splits a library.
  if(NOT DEFINED LORVANE_DEBIAN_REVISION)
    set(LORVANE_DEBIAN_REVISION 1)
  endif()
  set(soname_package liblorvane${PROJECT_VERSION_MAJOR})
  set(deb_version ${PROJECT_VERSION}-${LORVANE_DEBIAN_REVISION})
  include(CPackComponent)
  cpack_add_component_group(libs)
  cpack_add_component_group(dev)
  cpack_add_component_group(python)
  cpack_add_component_group(tool)
  foreach(group libs dev python tool)
    set(component ${group})
    if(group STREQUAL "libs")
      set(component runtime)
    endif()
    cpack_add_component(${component} GROUP ${group})
    cpack_add_component(${component}_debian_doc GROUP ${group})
  endforeach()
  cpack_add_component(licence)

  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_RELEASE ${LORVANE_DEBIAN_REVISION})
  set(LORVANE_DEBIAN_MAINTAINER "The lorvane developers <lorvane-maintainers@lorvane.invalid>" CACHE STRING
      "Maintainer field of the Debian packages (name <address>)")
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${LORVANE_DEBIAN_MAINTAINER}")
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SOURCE lorvane)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

  set(CPACK_DEBIAN_LIBS_PACKAGE_NAME ${soname_package})
  set(CPACK_DEBIAN_LIBS_PACKAGE_SECTION libs)
  set(CPACK_DEBIAN_LIBS_PACKAGE_MULTIARCH same)
  # The shlibs file maps the sonames to this package for dpkg-shlibdeps
  # (only liblorvane1 holds shared libraries); ldconfig runs by trigger.
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
  set(CPACK_DEBIAN_LIBS_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/debian/triggers)
  string(CONCAT CPACK_DEBIAN_LIBS_DESCRIPTION
      "European call prices under the NIG law - shared libraries\n"
      "Prices of European calls under the normal inverse Gaussian law.\n"
      "The shared library liblorvane, exporting cdfN, BesselK1, pdfNIG,\n"
      "theIntegrand_BS_style and NIG_Call_BS_style (IEEE doubles in, one double\n"
      "out), and its companion library liblorvane_companion with the worked-out\n"
      "inputs (martingale drift, integration limit).")

  set(CPACK_DEBIAN_DEV_PACKAGE_NAME liblorvane-dev)
  set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
  set(CPACK_DEBIAN_DEV_PACKAGE_MULTIARCH same)
  set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "${soname_package} (= ${deb_version})")
  set(CPACK_DEBIAN_DEV_PACKAGE_SUGGESTS "pkg-config, cmake")
  string(CONCAT CPACK_DEBIAN_DEV_DESCRIPTION
      "European call prices under the NIG law - development files\n"
      "Prices of European calls under the normal inverse Gaussian law.\n"
      "The C headers, the unversioned links and static archives of liblorvane\n"
      "and liblorvane_companion, a CMake package (find_package(lorvane CONFIG))\n"
      "and pkg-config files (lorvane, lorvane-companion).")

  set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-lorvane)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
  # The extension is built for one interpreter and one NumPy ABI; the ctypes
  # fallback (LORVANE_LIBRARY) opens the runtime package's library.
  set(python_depends "python3:any, python3-numpy, ${soname_package} (= ${deb_version})")
  get_property(python_version GLOBAL PROPERTY LORVANE_PYTHON_EXTENSION_VERSION)
  if(python_version)
    string(REGEX MATCH "^([0-9]+)\\.([0-9]+)$" python_version_match ${python_version})
    math(EXPR python_next_minor "${CMAKE_MATCH_2} + 1")
    set(python_depends "python3 (>= ${python_version}~), python3 (<< ${CMAKE_MATCH_1}.${python_next_minor}), python3-numpy, ${soname_package} (= ${deb_version})")
    execute_process(COMMAND dpkg-query -W -f=\${Provides} python3-numpy
                    OUTPUT_VARIABLE numpy_provides ERROR_QUIET)
    if(numpy_provides MATCHES "(python3-numpy-abi[0-9]+)")
      string(APPEND python_depends ", ${CMAKE_MATCH_1}")
    endif()
  endif()
  set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "${python_depends}")
  string(CONCAT CPACK_DEBIAN_PYTHON_DESCRIPTION
      "European call prices under the NIG law - Python 3 package\n"
      "Prices of European calls under the normal inverse Gaussian law.\n"
      "The Python package lorvane: the five functions as NumPy ufuncs, the\n"
      "martingale drift and the integration limit, for Debian's python3.")

  set(CPACK_DEBIAN_TOOL_PACKAGE_NAME lorvane-tool)
  set(CPACK_DEBIAN_TOOL_PACKAGE_SECTION science)
  # The tool opens liblorvane.so.1 at run time (dlopen), which shlibdeps
  # cannot see.
  set(CPACK_DEBIAN_TOOL_PACKAGE_DEPENDS "${soname_package} (= ${deb_version})")
  string(CONCAT CPACK_DEBIAN_TOOL_DESCRIPTION
      "European call prices under the NIG law - command-line tool\n"
      "Prices of European calls under the normal inverse Gaussian law.\n"
      "The program lorvane: evaluates the library's functions from the command\n"
      "line and prices a CSV book of European calls on worker threads.")
endif()

include(CPack)
