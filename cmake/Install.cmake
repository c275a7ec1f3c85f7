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
install(TARGETS lorvane lorvane_static lorvane_companion lorvane_companion_static
  EXPORT lorvaneTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/lorvane.h ${PROJECT_SOURCE_DIR}/include/lorvane_inputs.h
  ${PROJECT_SOURCE_DIR}/include/lorvane_companion.h ${PROJECT_SOURCE_DIR}/include/lorvane_companion_api.h
  ${PROJECT_SOURCE_DIR}/include/lorvane_distribution.h ${PROJECT_SOURCE_DIR}/include/lorvane_options.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

set(LORVANE_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/lorvane)
install(EXPORT lorvaneTargets NAMESPACE lorvane:: DESTINATION ${LORVANE_CMAKE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/lorvaneConfig.cmake.in
  ${PROJECT_BINARY_DIR}/lorvaneConfig.cmake
  INSTALL_DESTINATION ${LORVANE_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/lorvaneConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/lorvaneConfig.cmake ${PROJECT_BINARY_DIR}/lorvaneConfigVersion.cmake
  DESTINATION ${LORVANE_CMAKE_DIR})

# The .pc file locates the prefix relative to itself, so the installed tree
# can be moved (or installed with cmake --install --prefix).
file(RELATIVE_PATH LORVANE_PC_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
foreach(pc lorvane lorvane-companion)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/${pc}.pc.in ${PROJECT_BINARY_DIR}/${pc}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/${pc}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endforeach()

# The licence travels with every installation.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Python package is installed by python/CMakeLists.txt (component python).
