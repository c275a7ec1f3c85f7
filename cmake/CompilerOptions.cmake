# SPDX-License-Identifier: BSD-3-Clause
# Numerics and warnings.
#
# Results must be IEEE double with round-to-nearest in the order the source
# writes them: no value-changing optimisation (-fno-fast-math undoes a
# -ffast-math or -Ofast among the user's flags), no fused multiply-add
# contraction, SSE2 arithmetic on 32-bit x86 (plain x87 code would round
# twice, to extended and then to double, when a caller leaves the FPU at
# extended precision). -fno-math-errno only lets sqrt compile to the
# instruction; it changes no value.
#
# These options are set on the library's own targets and come after
# CMAKE_<LANG>_FLAGS on the command line, so a user's flags cannot remove
# them; they are never passed on to a program that links the library.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  message(FATAL_ERROR "lorvane is built with GCC or Clang (MinGW-w64 for Windows); "
                      "${CMAKE_CXX_COMPILER_ID} is not supported")
endif()

set(LORVANE_NUMERICS_OPTIONS -fno-fast-math -ffp-contract=off -fno-math-errno)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i[3-6]86|x86)$")
  list(APPEND LORVANE_NUMERICS_OPTIONS -msse2 -mfpmath=sse)
endif()
set(LORVANE_WARNING_OPTIONS -Wall -Wextra -Wpedantic)

# For the library's targets.
function(lorvane_library_options target)
  target_compile_options(${target} PRIVATE ${LORVANE_WARNING_OPTIONS} ${LORVANE_NUMERICS_OPTIONS})
endfunction()

# The objects of a library: its numerics and warnings, the public and
# internal headers, position-independent code with only the exports visible,
# and the definition that marks them as the library's own (building).
function(lorvane_library_objects target building)
  lorvane_library_options(${target})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${target} PRIVATE ${building})
  set_target_properties(${target} PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# A library's consumers see the public headers (include/), in the source
# tree and once installed.
function(lorvane_public_headers target)
  target_include_directories(${target} PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
endfunction()

# For the project's own programs (tests, tools, benchmarks, fuzz targets):
# the same numerics and warnings, and the library's internal headers.
add_library(lorvane_options INTERFACE)
target_compile_options(lorvane_options INTERFACE ${LORVANE_WARNING_OPTIONS} ${LORVANE_NUMERICS_OPTIONS})
target_include_directories(lorvane_options INTERFACE ${PROJECT_SOURCE_DIR})
