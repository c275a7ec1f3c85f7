#include "cli/commands/companion_library.h"

#include <cstdlib>

namespace lorvane::tools {

bool Companion::open(Error& error) {
    bool opened;
    if (const char* env = std::getenv("LORVANE_COMPANION_LIBRARY"); env && *env) {
        opened = library_.open(env);
    } else {
        const std::string dir = executableDirectory();
        opened = (!dir.empty() && library_.open(dir + companionFileName)) || library_.open(companionFileName);
    }
    if (!opened)
        error = {std::string("cannot load the companion library ") + companionFileName + ": " + Module::lastError(),
                 exitModule};
    return opened;
}

}  // namespace lorvane::tools
