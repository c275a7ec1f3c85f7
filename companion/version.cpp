// SPDX-License-Identifier: BSD-3-Clause
// The version string, from the project's version at build time.
#include "lorvane_companion.h"

extern "C" const char* lorvane_version(void) { return LORVANE_VERSION_STRING; }
