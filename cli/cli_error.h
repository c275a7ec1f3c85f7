// SPDX-License-Identifier: BSD-3-Clause
// What the tool reports when it cannot do what it was asked: a message,
// printed as "lorvane: <message>" on standard error, and the exit status.
#pragma once

#include <string>

namespace lorvane::tools {

inline constexpr const char* programName = "lorvane";

enum ExitStatus : int {
    exitSuccess = 0,
    exitUsage = 2,   // bad arguments or a malformed book
    exitModule = 3,  // the module cannot be loaded or lacks a function
};

struct Error {
    std::string message;
    int status = exitUsage;
    bool showUsage = false;  // a mistake in the command line: the usage follows

    std::string text() const { return std::string(programName) + ": " + message; }
};

}  // namespace lorvane::tools
