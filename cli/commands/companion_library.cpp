// SPDX-License-Identifier: BSD-3-Clause
#include "cli/commands/companion_library.h"

#include <cstdlib>

namespace lorvane::tools {

bool Companion::open(Error& error) {
    bool opened;
    if (const char* env = std::getenv("LORVANE_COMPANION_LIBRARY"); env && *env) {
        opened = library_.open(env);
    } else {
        // Beside the program (a build tree), else in the installation's
        // library directory relative to it, else through the system's search.
        const std::string dir = executableDirectory();
        opened = !dir.empty() && library_.open(dir + companionFileName);
#if defined(LORVANE_BIN_TO_LIB)
        opened = opened || (!dir.empty() && library_.open(dir + LORVANE_BIN_TO_LIB + "/" + companionFileName));
#endif
        opened = opened || library_.open(companionFileName);
    }
    if (!opened)
        error = {std::string("cannot load the companion library ") + companionFileName + ": " + Module::lastError(),
                 exitModule};
    return opened;
}

}  // namespace lorvane::tools
