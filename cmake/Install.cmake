# SPDX-License-Identifier: BSD-3-Clause
# Installation.
#
# Windows: one flat folder for a spreadsheet or C user, the content of the
# release zip: lorvane.dll, its import library, lorvane.h, lorvane.def (the
# export table: names, ordinals and, for 32-bit, the __stdcall argument
# sizes), the VBA module lorvane.bas, README.txt and the licence LICENSE.txt;
# beside them the companion: lorvane_companion.dll, its import library, its
# headers, lorvane_companion.def and the VBA module lorvane_companion.bas.
#
# Elsewhere, for C and C++ consumers: the shared and static libraries, the
# header, a CMake package (find_package(lorvane CONFIG) giving lorvane::lorvane
# and lorvane::lorvane_static), a pkg-config file (lorvane.pc), the
# command-line tool (cli/CMakeLists.txt) and the Python package.
if(WIN32)
  install(TARGETS lorvane RUNTIME DESTINATION . ARCHIVE DESTINATION .)
  install(FILES ${PROJECT_SOURCE_DIR}/include/lorvane.h DESTINATION .)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    install(FILES ${LORVANE_EXPORT_FILES_DIR}/lorvane.def DESTINATION .)
    set(LORVANE_WINDOWS_BITS 32)
  else()
    install(FILES ${LORVANE_EXPORT_FILES_DIR}/lorvane_x64.def DESTINATION . RENAME lorvane.def)
    set(LORVANE_WINDOWS_BITS 64)
  endif()
  install(TARGETS lorvane_companion RUNTIME DESTINATION . ARCHIVE DESTINATION .)
  install(FILES ${PROJECT_SOURCE_DIR}/include/lorvane_companion.h ${PROJECT_SOURCE_DIR}/include/lorvane_companion_api.h
    ${PROJECT_SOURCE_DIR}/include/lorvane_inputs.h ${PROJECT_SOURCE_DIR}/include/lorvane_distribution.h
    ${PROJECT_SOURCE_DIR}/include/lorvane_options.h DESTINATION .)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    install(FILES ${LORVANE_COMPANION_EXPORT_FILES_DIR}/lorvane_companion.def DESTINATION .)
  else()
    install(FILES ${LORVANE_COMPANION_EXPORT_FILES_DIR}/lorvane_companion_x64.def DESTINATION .
            RENAME lorvane_companion.def)
  endif()
  # Windows line ends: the VBA editor imports a module file line by line.
  foreach(file lorvane.bas lorvane_companion.bas README.txt)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/${file} ${PROJECT_BINARY_DIR}/packaging/${file}
                   @ONLY NEWLINE_STYLE CRLF)
    install(FILES ${PROJECT_BINARY_DIR}/packaging/${file} DESTINATION .)
  endforeach()
  configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_BINARY_DIR}/packaging/LICENSE.txt
                 @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/LICENSE.txt DESTINATION .)
  return()
endif()

include(CMakePackageConfigHelpers)

set_target_properties(lorvane_static PROPERTIES EXPORT_NAME lorvane_static)
set_target_properties(lorvane_companion PROPERTIES EXPORT_NAME companion)
set_target_properties(lorvane_companion_static PROPERTIES EXPORT_NAME companion_static)
# Components, one per Debian package (cmake/Packaging.cmake): runtime (the
# versioned shared libraries), dev (everything a build needs: headers,
# unversioned links, static archives, CMake package, .pc files), python and
# tool (cli/CMakeLists.txt).
install(TARGETS lorvane lorvane_static lorvane_companion lorvane_companion_static
  EXPORT lorvaneTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT dev
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/lorvane.h ${PROJECT_SOURCE_DIR}/include/lorvane_inputs.h
  ${PROJECT_SOURCE_DIR}/include/lorvane_companion.h ${PROJECT_SOURCE_DIR}/include/lorvane_companion_api.h
  ${PROJECT_SOURCE_DIR}/include/lorvane_distribution.h ${PROJECT_SOURCE_DIR}/include/lorvane_options.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev)

set(LORVANE_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/lorvane)
install(EXPORT lorvaneTargets NAMESPACE lorvane:: DESTINATION ${LORVANE_CMAKE_DIR} COMPONENT dev)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/lorvaneConfig.cmake.in
  ${PROJECT_BINARY_DIR}/lorvaneConfig.cmake
  INSTALL_DESTINATION ${LORVANE_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/lorvaneConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/lorvaneConfig.cmake ${PROJECT_BINARY_DIR}/lorvaneConfigVersion.cmake
  DESTINATION ${LORVANE_CMAKE_DIR} COMPONENT dev)

# The .pc file locates the prefix relative to itself, so the installed tree
# can be moved (or installed with cmake --install --prefix).
file(RELATIVE_PATH LORVANE_PC_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
foreach(pc lorvane lorvane-companion)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/${pc}.pc.in ${PROJECT_BINARY_DIR}/${pc}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/${pc}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)
endforeach()

# The licence travels with every installation: as share/doc/lorvane/LICENSE
# in a plain installation and the .tar.gz (component licence), and in each
# Debian package as /usr/share/doc/<package>/copyright (machine-readable)
# beside its changelog.Debian.gz (components <name>_debian_doc, packaged only
# into the .deb files).
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT licence)

# Debian wants the changelog compressed reproducibly (gzip -n, no name or
# time stamp) and its top entry to carry the package's version.
set(LORVANE_DEBIAN_REVISION 1)
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/debian/changelog changelog_top LIMIT_COUNT 1)
if(NOT changelog_top MATCHES "^lorvane \\(${PROJECT_VERSION}-${LORVANE_DEBIAN_REVISION}\\) ")
  message(FATAL_ERROR "packaging/debian/changelog starts with '${changelog_top}', "
                      "the package is ${PROJECT_VERSION}-${LORVANE_DEBIAN_REVISION}")
endif()
find_program(LORVANE_GZIP gzip)
if(LORVANE_GZIP)
  set(debian_changelog ${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz)
  file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/packaging)
  execute_process(COMMAND ${LORVANE_GZIP} -9nc ${PROJECT_SOURCE_DIR}/packaging/debian/changelog
                  OUTPUT_FILE ${debian_changelog} COMMAND_ERROR_IS_FATAL ANY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/packaging/debian/changelog)
  foreach(pair runtime:liblorvane${PROJECT_VERSION_MAJOR} dev:liblorvane-dev python:python3-lorvane tool:lorvane-tool)
    string(REPLACE ":" ";" pair ${pair})
    list(GET pair 0 component)
    list(GET pair 1 package)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/copyright ${debian_changelog}
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component}_debian_doc
            EXCLUDE_FROM_ALL)
  endforeach()
  # lintian's verdicts that do not apply, each with its reason.
  configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/liblorvane.lintian-overrides
                 ${PROJECT_BINARY_DIR}/packaging/liblorvane${PROJECT_VERSION_MAJOR} @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/liblorvane${PROJECT_VERSION_MAJOR}
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides COMPONENT runtime_debian_doc
          EXCLUDE_FROM_ALL)
endif()

# The Python package is installed by python/CMakeLists.txt (component python).
