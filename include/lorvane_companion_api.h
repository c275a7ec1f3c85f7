/* SPDX-License-Identifier: BSD-3-Clause */
/*
 * How the companion library's functions are declared: exported from
 * liblorvane_companion.so / lorvane_companion.dll, and, on 32-bit x86, in
 * the module's __stdcall convention for every scalar function, so that a
 * spreadsheet declares them as it declares the module's five.
 */
#ifndef LORVANE_COMPANION_API_H
#define LORVANE_COMPANION_API_H

#include "lorvane.h" /* LORVANE_CALL */

#if defined(_WIN32)
#  if defined(LORVANE_COMPANION_BUILDING)
#    define LORVANE_COMPANION_API __declspec(dllexport)
#  elif defined(LORVANE_STATIC)
#    define LORVANE_COMPANION_API
#  else
#    define LORVANE_COMPANION_API __declspec(dllimport)
#  endif
#elif defined(__GNUC__)
#  define LORVANE_COMPANION_API __attribute__((visibility("default")))
#else
#  define LORVANE_COMPANION_API
#endif

#endif /* LORVANE_COMPANION_API_H */
