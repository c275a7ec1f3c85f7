// SPDX-License-Identifier: BSD-3-Clause
// The companion library, loaded at run time as the tool loads the module:
// from $LORVANE_COMPANION_LIBRARY, else beside the program, else from the
// installation's library directory, else from the system's library path;
// its functions bound by name.
#pragma once

#include <string>

#include "cli/cli_error.h"
#include "module/module_loader.h"

namespace lorvane::tools {

#if defined(_WIN32)
inline constexpr const char* companionFileName = "lorvane_companion.dll";
#else
inline constexpr const char* companionFileName = "liblorvane_companion.so.1";
#endif

class Companion {
public:
    // Opens the library; false with error set (exit status 3) if it cannot.
    bool open(Error& error);

    // The function of that name, or null with error set.
    template <class Fn>
    Fn bind(const char* name, Error& error) const {
        void* f = library_.symbol(name);
        if (!f) error = {"the companion library " + library_.path() + " does not export " + name, exitModule};
        return reinterpret_cast<Fn>(f);
    }

private:
    Module library_;
};

}  // namespace lorvane::tools
