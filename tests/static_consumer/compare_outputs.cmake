# SPDX-License-Identifier: BSD-3-Clause
# Runs two programs (under the cross-compiling emulator) and fails unless
# they print the same, and exp at extended precision differed somewhere.
# cmake -DEMULATOR=... -DALONE=... -DLINKED=... -P compare_outputs.cmake
foreach(program ALONE LINKED)
  execute_process(COMMAND ${EMULATOR} ${${program}} OUTPUT_VARIABLE output_${program}
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${${program}} failed: ${status}")
  endif()
endforeach()
if(NOT output_ALONE STREQUAL output_LINKED)
  message(FATAL_ERROR "linking lorvane_static changed the program's own exp")
endif()
if(output_ALONE MATCHES "differs: 0\n")
  message(FATAL_ERROR "exp gives the same bits at double and extended precision: the check cannot see a change")
endif()
string(REGEX MATCH "differs: [0-9]+" differs "${output_ALONE}")
message(STATUS "the program's own exp is unchanged by lorvane_static (${differs} of the arguments at extended)")
