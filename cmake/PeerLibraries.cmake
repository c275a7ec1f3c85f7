# SPDX-License-Identifier: BSD-3-Clause
# The benchmarks and the accuracy scanner compare the library with peers
# (GSL, Boost.Math) and time it with Google Benchmark. Without them the
# library, the tests and the tool still build; what needs them is skipped
# with one line naming what is missing and how to install it, or, with
# LORVANE_REQUIRE_ALL (the presets set it), the configuration fails.
find_package(benchmark QUIET)
find_package(GSL QUIET)
find_package(Boost QUIET)

set(lorvane_missing "")
set(lorvane_missing_packages "")
if(NOT benchmark_FOUND)
  list(APPEND lorvane_missing "Google Benchmark")
  list(APPEND lorvane_missing_packages libbenchmark-dev)
endif()
if(NOT GSL_FOUND)
  list(APPEND lorvane_missing "GSL")
  list(APPEND lorvane_missing_packages libgsl-dev)
endif()
if(NOT Boost_FOUND)
  list(APPEND lorvane_missing "Boost")
  list(APPEND lorvane_missing_packages libboost-dev)
endif()

if(lorvane_missing AND (LORVANE_BUILD_BENCH OR NOT (GSL_FOUND AND Boost_FOUND)))
  list(JOIN lorvane_missing ", " missing)
  list(JOIN lorvane_missing_packages " " packages)
  set(skipped "")
  if(LORVANE_BUILD_BENCH)
    list(APPEND skipped "benchmarks")
  endif()
  if(LORVANE_BUILD_TOOLS AND NOT (GSL_FOUND AND Boost_FOUND))
    list(APPEND skipped "scan_bessel_k1")
  endif()
  list(JOIN skipped " and " skipped)
  string(CONCAT line "lorvane: ${skipped} skipped, ${missing} not found "
         "(Debian: sudo apt-get install ${packages})")
  if(LORVANE_REQUIRE_ALL)
    message(FATAL_ERROR "${line}")
  endif()
  message(STATUS "${line}")
endif()

set(LORVANE_PEERS_FOUND ON)
if(lorvane_missing)
  set(LORVANE_PEERS_FOUND OFF)
endif()
