# SPDX-License-Identifier: BSD-3-Clause
# The module's export list (module/exports.inc) as the linkers and the
# Python package read it. Reading the list here, at configure time, keeps the
# generated files in step with it: an edit of the list configures again.
#
#   LORVANE_EXPORT_NAMES, LORVANE_EXPORT_ORDINALS, LORVANE_EXPORT_ARITIES,
#   LORVANE_EXPORT_ARGUMENTS, LORVANE_EXPORT_DESCRIPTIONS   parallel lists
#   lorvane_write_export_files(DIR)     lorvane.def (32-bit, __stdcall names),
#                                       lorvane_x64.def, lorvane_import.def,
#                                       lorvane.map (ELF version script)
#   lorvane_write_python_exports(FILE)  the list as a Python module
#
# As a script, it writes the export files of any list (the tests use that to
# show that the checkers notice a faulty one), or the Python list:
#   cmake -DLORVANE_EXPORT_LIST=LIST -DOUTPUT_DIR=DIR -P cmake/ExportList.cmake
#   cmake -DPYTHON_OUTPUT=python/lorvane/_exports.py -P cmake/ExportList.cmake
if(NOT LORVANE_EXPORT_LIST)
  set(LORVANE_EXPORT_LIST ${CMAKE_CURRENT_LIST_DIR}/../module/exports.inc)
endif()
if(NOT CMAKE_SCRIPT_MODE_FILE)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${LORVANE_EXPORT_LIST})
endif()

set(LORVANE_EXPORT_NAMES)
set(LORVANE_EXPORT_ORDINALS)
set(LORVANE_EXPORT_ARITIES)
set(LORVANE_EXPORT_ARGUMENTS)
set(LORVANE_EXPORT_DESCRIPTIONS)
file(STRINGS ${LORVANE_EXPORT_LIST} lorvane_export_lines REGEX "^LORVANE_EXPORT\\(")
foreach(line IN LISTS lorvane_export_lines)
  if(NOT line MATCHES "^LORVANE_EXPORT\\(([A-Za-z_][A-Za-z_0-9]*), ([0-9]+), ([0-9]+), \"([^\"]*)\", \"([^\"]*)\"\\)$")
    message(FATAL_ERROR "${LORVANE_EXPORT_LIST}: cannot read the entry '${line}'")
  endif()
  list(APPEND LORVANE_EXPORT_NAMES ${CMAKE_MATCH_1})
  list(APPEND LORVANE_EXPORT_ORDINALS ${CMAKE_MATCH_2})
  list(APPEND LORVANE_EXPORT_ARITIES ${CMAKE_MATCH_3})
  list(APPEND LORVANE_EXPORT_ARGUMENTS "${CMAKE_MATCH_4}")
  list(APPEND LORVANE_EXPORT_DESCRIPTIONS "${CMAKE_MATCH_5}")
endforeach()
list(LENGTH LORVANE_EXPORT_NAMES lorvane_export_count)
math(EXPR lorvane_export_last "${lorvane_export_count} - 1")

# Writes content to file only when it differs, so that nothing relinks when
# the list has not changed.
function(lorvane_write_if_changed file content)
  if(EXISTS ${file})
    file(READ ${file} old)
    if(old STREQUAL content)
      return()
    endif()
  endif()
  file(WRITE ${file} "${content}")
endfunction()

function(lorvane_write_export_files dir)
  set(def32 "; Export table of the lorvane module: undecorated names, fixed ordinals.
; On 32-bit x86 each name maps to its __stdcall symbol, whose suffix is the
; number of argument bytes the function removes from the stack.
LIBRARY lorvane
EXPORTS
")
  set(def64 "; Export table of the lorvane module for 64-bit Windows, where there is one
; calling convention and names carry no decoration.
LIBRARY lorvane
EXPORTS
")
  set(import "; Import library of the 32-bit module. C and C++ callers that include
; lorvane.h reference the __stdcall symbols, which carry the argument size
; (cdfN@8); built with dlltool --kill-at, the library resolves each of them
; to the module's undecorated export (cdfN).
LIBRARY lorvane.dll
EXPORTS
")
  set(map "/* ELF export list: the five functions of the export table and nothing else. */
{
  global:
")
  foreach(i RANGE ${lorvane_export_last})
    list(GET LORVANE_EXPORT_NAMES ${i} name)
    list(GET LORVANE_EXPORT_ORDINALS ${i} ordinal)
    list(GET LORVANE_EXPORT_ARITIES ${i} arity)
    # __stdcall: the callee removes its arguments, 8 bytes per double.
    math(EXPR bytes "8 * ${arity}")
    string(APPEND def32 "    ${name} = ${name}@${bytes} @${ordinal}\n")
    string(APPEND def64 "    ${name} @${ordinal}\n")
    string(APPEND import "    ${name}@${bytes} @${ordinal}\n")
    string(APPEND map "    ${name};\n")
  endforeach()
  string(APPEND map "  local:
    *;
};
")
  lorvane_write_if_changed(${dir}/lorvane.def "${def32}")
  lorvane_write_if_changed(${dir}/lorvane_x64.def "${def64}")
  lorvane_write_if_changed(${dir}/lorvane_import.def "${import}")
  lorvane_write_if_changed(${dir}/lorvane.map "${map}")
endfunction()

function(lorvane_write_python_exports file)
  set(py "# SPDX-License-Identifier: BSD-3-Clause
\"\"\"The functions the lorvane module exports, as module/exports.inc lists them:
(name, ordinal, arity, arguments, description). Written from that list by
cmake -DPYTHON_OUTPUT=python/lorvane/_exports.py -P cmake/ExportList.cmake;
the test suite checks that it is up to date.\"\"\"

EXPORTS = (
")
  foreach(i RANGE ${lorvane_export_last})
    list(GET LORVANE_EXPORT_NAMES ${i} name)
    list(GET LORVANE_EXPORT_ORDINALS ${i} ordinal)
    list(GET LORVANE_EXPORT_ARITIES ${i} arity)
    list(GET LORVANE_EXPORT_ARGUMENTS ${i} arguments)
    list(GET LORVANE_EXPORT_DESCRIPTIONS ${i} description)
    string(APPEND py "    (\"${name}\", ${ordinal}, ${arity}, \"${arguments}\", \"${description}\"),\n")
  endforeach()
  string(APPEND py ")\n")
  lorvane_write_if_changed(${file} "${py}")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE AND OUTPUT_DIR)
  lorvane_write_export_files(${OUTPUT_DIR})
endif()
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE AND PYTHON_OUTPUT)
  lorvane_write_python_exports(${PYTHON_OUTPUT})
endif()
