// SPDX-License-Identifier: BSD-3-Clause
// Where a command sends what it writes: standard output, or with -o FILE
// (--output FILE) a file that appears whole or not at all
// (cli/output_file.h).
#pragma once

#include <string>

#include "cli/cli_error.h"
#include "cli/commands/commands.h"

namespace lorvane::tools {

// Removes "-o FILE" (or "--output FILE") from args and sets target to FILE
// (left empty without the option). A missing FILE, "-" (standard output is
// where the output goes without the option) or the option given twice is a
// usage error of the command.
bool takeOutputOption(const std::string& command, Arguments& args, std::string& target, Error& error);

// Writes text to standard output when target is empty, else to target.
bool writeCommandOutput(const std::string& target, const std::string& text, Error& error);

}  // namespace lorvane::tools
