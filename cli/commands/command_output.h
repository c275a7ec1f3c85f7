// SPDX-License-Identifier: BSD-3-Clause
// Where a command that writes a table sends it: standard output, or with
// -o FILE a file that appears whole or not at all (cli/output_file.h).
#pragma once

#include <string>

#include "cli/cli_error.h"
#include "cli/commands/commands.h"

namespace lorvane::tools {

// Removes "-o FILE" (or "--output FILE") from args and sets target to FILE
// (left empty without the option); a missing FILE is a usage error.
bool takeOutputOption(Arguments& args, std::string& target, Error& error);

// Writes text to standard output when target is empty, else to target.
bool writeCommandOutput(const std::string& target, const std::string& text, Error& error);

}  // namespace lorvane::tools
