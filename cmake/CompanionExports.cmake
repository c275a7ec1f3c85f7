# SPDX-License-Identifier: BSD-3-Clause
# The companion library's C API as its public headers declare it, read at
# configure time, and the Windows export files written from it:
#
#   lorvane_companion.def         32-bit: undecorated names; each __stdcall
#                                 (LORVANE_CALL) function maps to its
#                                 decorated symbol name@bytes
#   lorvane_companion_x64.def     64-bit: the names
#
# and, after the 32-bit DLL is linked, the .def of its import library
# (lorvane_write_companion_import_def).
#
# The headers are the one list: a declaration added there is exported, and
# tests/binary/check_companion_dll.py checks the built DLL against them.
#
# As a script (for the tests):
#   cmake -DOUTPUT_DIR=DIR [-DHEADERS=a.h;b.h] -P cmake/CompanionExports.cmake
# and after the link (companion/CMakeLists.txt):
#   cmake -DDLL=... -DOBJDUMP=... -DIMPORT_DEF=FILE -P cmake/CompanionExports.cmake
if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.21)
endif()
set(LORVANE_COMPANION_HEADER_NAMES lorvane_companion.h lorvane_inputs.h lorvane_distribution.h lorvane_options.h)

# The text of a header without its comments, on one line.
function(lorvane_header_code file out)
  file(READ ${file} text)
  set(code "")
  while(TRUE)
    string(FIND "${text}" "/*" start)
    if(start EQUAL -1)
      break()
    endif()
    string(SUBSTRING "${text}" 0 ${start} before)
    string(APPEND code "${before} ")
    math(EXPR after "${start} + 2")
    string(SUBSTRING "${text}" ${after} -1 text)
    string(FIND "${text}" "*/" end)
    if(end EQUAL -1)
      message(FATAL_ERROR "${file}: a comment is not closed")
    endif()
    math(EXPR after "${end} + 2")
    string(SUBSTRING "${text}" ${after} -1 text)
  endwhile()
  string(APPEND code "${text}")
  string(REGEX REPLACE "//[^\n]*" " " code "${code}")
  string(REGEX REPLACE "[ \t\r\n]+" " " code "${code}")
  # CMake lists split at ';' and group at brackets: the declarations end at
  # '$' instead, and no bracket is left.
  string(REPLACE ";" "$" code "${code}")
  string(REGEX REPLACE "[][]" " " code "${code}")
  set(${out} "${code}" PARENT_SCOPE)
endfunction()

# Bytes an argument of this type takes on the 32-bit x86 stack.
function(lorvane_argument_bytes declaration file out)
  string(STRIP "${declaration}" declaration)
  if(declaration MATCHES "\\*")
    set(bytes 4)
  elseif(declaration MATCHES "^(const )?double( |$)")
    set(bytes 8)
  elseif(declaration MATCHES "^(const )?(int|long|unsigned|size_t)( |$)")
    set(bytes 4)
  else()
    message(FATAL_ERROR "${file}: cannot tell the size of the argument '${declaration}'")
  endif()
  set(${out} ${bytes} PARENT_SCOPE)
endfunction()

# Parallel lists: names, argument bytes on 32-bit x86, and whether each
# function is __stdcall there (1) or cdecl (0).
function(lorvane_read_companion_api headers names_out bytes_out stdcall_out)
  set(names "")
  set(all_bytes "")
  set(conventions "")
  foreach(file IN LISTS headers)
    lorvane_header_code(${file} code)
    string(REGEX MATCHALL "LORVANE_COMPANION_API [^${}()]*[ *]lorvane_[A-Za-z0-9_]+ ?\\([^)]*\\) ?\\$"
           declarations "${code}")
    foreach(declaration IN LISTS declarations)
      if(NOT declaration MATCHES "^LORVANE_COMPANION_API ([^()]*[ *])(lorvane_[A-Za-z0-9_]+) ?\\(([^)]*)\\)")
        message(FATAL_ERROR "${file}: cannot read '${declaration}'")
      endif()
      set(result "${CMAKE_MATCH_1}")
      set(name "${CMAKE_MATCH_2}")
      string(STRIP "${CMAKE_MATCH_3}" arguments)
      set(bytes 0)
      if(NOT arguments STREQUAL "void" AND NOT arguments STREQUAL "")
        string(REPLACE "," ";" arguments "${arguments}")
        foreach(argument IN LISTS arguments)
          lorvane_argument_bytes("${argument}" ${file} size)
          math(EXPR bytes "${bytes} + ${size}")
        endforeach()
      endif()
      if(result MATCHES "LORVANE_CALL")
        set(stdcall 1)
      else()
        set(stdcall 0)
      endif()
      if(name IN_LIST names)
        message(FATAL_ERROR "${file}: ${name} is declared twice in the companion's headers")
      endif()
      list(APPEND names ${name})
      list(APPEND all_bytes ${bytes})
      list(APPEND conventions ${stdcall})
    endforeach()
  endforeach()
  set(${names_out} "${names}" PARENT_SCOPE)
  set(${bytes_out} "${all_bytes}" PARENT_SCOPE)
  set(${stdcall_out} "${conventions}" PARENT_SCOPE)
endfunction()

function(lorvane_write_companion_export_files headers dir)
  lorvane_read_companion_api("${headers}" names bytes conventions)
  set(def32 "; Export table of lorvane_companion.dll (32-bit), written from its headers:
; undecorated names. A __stdcall function (LORVANE_CALL in the headers: the
; scalar functions, which a spreadsheet declares) maps to its symbol, whose
; suffix is the number of argument bytes the function removes from the
; stack; the others are cdecl.
LIBRARY lorvane_companion
EXPORTS
")
  set(def64 "; Export table of lorvane_companion.dll (64-bit), written from its headers.
LIBRARY lorvane_companion
EXPORTS
")
  list(LENGTH names count)
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    list(GET names ${i} name)
    list(GET bytes ${i} size)
    list(GET conventions ${i} stdcall)
    if(stdcall)
      string(APPEND def32 "    ${name} = ${name}@${size}\n")
    else()
      string(APPEND def32 "    ${name}\n")
    endif()
    string(APPEND def64 "    ${name}\n")
  endforeach()
  foreach(pair "lorvane_companion.def;def32" "lorvane_companion_x64.def;def64")
    list(GET pair 0 file)
    list(GET pair 1 variable)
    set(content "${${variable}}")
    if(EXISTS ${dir}/${file})
      file(READ ${dir}/${file} old)
      if(old STREQUAL content)
        continue()
      endif()
    endif()
    file(WRITE ${dir}/${file} "${content}")
  endforeach()
endfunction()

set(LORVANE_COMPANION_HEADERS "")
foreach(header IN LISTS LORVANE_COMPANION_HEADER_NAMES)
  list(APPEND LORVANE_COMPANION_HEADERS ${CMAKE_CURRENT_LIST_DIR}/../include/${header})
endforeach()

# The import library's .def for the 32-bit DLL as built: each export of the
# DLL, a __stdcall one of the headers under its decorated symbol name@bytes
# (callers of the headers reference that), any other (the C++ overloads,
# cdecl functions) under its own name.
function(lorvane_write_companion_import_def headers dll objdump output)
  lorvane_read_companion_api("${headers}" names bytes conventions)
  execute_process(COMMAND ${objdump} -p ${dll} OUTPUT_VARIABLE text RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${objdump} -p ${dll} failed")
  endif()
  string(FIND "${text}" "[Ordinal/Name Pointer] Table" start)
  if(start EQUAL -1)
    message(FATAL_ERROR "${dll} has no export table")
  endif()
  string(SUBSTRING "${text}" ${start} -1 text)
  string(REGEX MATCHALL "\n\t\[ *[0-9]+\] [^\n]+" entries "${text}")
  set(content "; Import library of the 32-bit lorvane_companion.dll, from its export
; table: a __stdcall function under the symbol its callers reference
; (name@bytes), built with dlltool --kill-at so that it binds the undecorated
; export.
LIBRARY lorvane_companion.dll
EXPORTS
")
  foreach(entry IN LISTS entries)
    string(REGEX REPLACE "^\n\t\[ *[0-9]+\] " "" export "${entry}")
    list(FIND names ${export} i)
    if(i GREATER -1)
      list(GET conventions ${i} stdcall)
      if(stdcall)
        list(GET bytes ${i} size)
        string(APPEND export "@${size}")
      endif()
    endif()
    string(APPEND content "    ${export}\n")
  endforeach()
  file(WRITE ${output} "${content}")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE AND IMPORT_DEF)
  lorvane_write_companion_import_def("${LORVANE_COMPANION_HEADERS}" ${DLL} ${OBJDUMP} ${IMPORT_DEF})
elseif(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE AND OUTPUT_DIR)
  if(NOT HEADERS)
    set(HEADERS ${LORVANE_COMPANION_HEADERS})
  endif()
  lorvane_write_companion_export_files("${HEADERS}" ${OUTPUT_DIR})
elseif(NOT CMAKE_SCRIPT_MODE_FILE)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${LORVANE_COMPANION_HEADERS})
endif()
