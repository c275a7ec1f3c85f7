// SPDX-License-Identifier: BSD-3-Clause
// The command line's arguments as every command reads them, with messages in
// one form: "COMMAND: NAME: why" for an argument or option (NAME as the usage
// spells the argument, or the option itself), as a book's rows are reported
// "line N: COLUMN: why".
#pragma once

#include <string>

#include "cli/cli_error.h"
#include "cli/commands/commands.h"
#include "cli/row_validation.h"

namespace lorvane::tools {

// "not a number: 'TEXT'", the words for a field or argument that does not
// read as a number (trailing characters and an empty text included).
std::string notANumber(const std::string& text);

// A mistake in the form of the command line (status 2, usage follows).
Error argumentError(const std::string& command, const std::string& name, const std::string& why);

// A well-formed value that describes nothing the command can compute: a law
// outside its domain, a probability outside [0, 1] (status 2, no usage).
Error valueError(const std::string& command, const RowProblem& problem);

// "COMMAND takes EXPECTED, got COUNT" (status 2, usage follows).
Error countError(const std::string& command, const std::string& expected, std::size_t count);

// "COMMAND has no option TEXT" (status 2, usage follows).
Error unknownOption(const std::string& command, const std::string& text);

// Text that starts with '-' and is neither "-" (standard input) nor a number.
bool looksLikeOption(const std::string& text);

// The text as a number (surrounding blanks allowed, nothing else), or an
// argumentError naming it.
bool readNumber(const std::string& command, const std::string& name, const std::string& text, double& value,
                Error& error);

// The name of the argument at position index (from 0) of a command whose
// arguments are all called name: "x", or "x (argument 2)" among several.
std::string nthName(const std::string& name, std::size_t index, std::size_t count);

}  // namespace lorvane::tools

namespace lorvane::tools {

// The one input file of a command among its arguments (options taken out):
// an argument that looks like an option is unknownOption, and anything but
// exactly one file name a countError.
bool oneInputFile(const std::string& command, const Arguments& args, std::string& source, Error& error);

}  // namespace lorvane::tools

namespace lorvane::tools {

// A nan result from arguments that are all numbers (and passed the
// command's checks): "COMMAND: SOURCE gives no value (nan) at these
// arguments", status 1 (the nan is written, marked as no answer).
Error noValue(const std::string& command, const std::string& source);

}  // namespace lorvane::tools
