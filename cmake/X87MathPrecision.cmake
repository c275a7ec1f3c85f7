# SPDX-License-Identifier: BSD-3-Clause
# Where the C math library evaluates exp, log and hypot on the x87 unit (32-bit x86
# Linux and Windows, and MinGW-w64 on x86-64), the library runs its calls to
# them at extended precision whatever the calling thread's precision control
# (special/libm.h). The library must call no other C math function with
# inexact results there; tests/binary checks that from the objects.
set(LORVANE_X87_GUARDED_MATH exp log hypot erfc)

set(LORVANE_GUARD_X87_MATH OFF)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i[3-6]86|x86)$"
   OR (WIN32 AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$"))
  set(LORVANE_GUARD_X87_MATH ON)
endif()
