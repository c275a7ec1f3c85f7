// SPDX-License-Identifier: BSD-3-Clause
#include "cli/commands/arguments.h"

#include "cli/csv.h"

namespace lorvane::tools {

std::string notANumber(const std::string& text) { return "not a number: '" + text + "'"; }

Error argumentError(const std::string& command, const std::string& name, const std::string& why) {
    return {command + ": " + name + ": " + why, exitUsage, true};
}

Error valueError(const std::string& command, const RowProblem& problem) {
    return {command + ": " + problem.text(), exitUsage, false};
}

Error countError(const std::string& command, const std::string& expected, std::size_t count) {
    return {command + " takes " + expected + ", got " + std::to_string(count), exitUsage, true};
}

Error unknownOption(const std::string& command, const std::string& text) {
    return {command + " has no option " + text, exitUsage, true};
}

// A text longer than one character starting with '-' counts as an option only if it does not parse
// as a number, so "-" (standard input) and "-3" or "-1e-4" are not options.
bool looksLikeOption(const std::string& text) {
    double v;
    return text.size() > 1 && text[0] == '-' && !csv::parseNumber(text, v);
}

bool readNumber(const std::string& command, const std::string& name, const std::string& text, double& value,
                Error& error) {
    if (csv::parseNumber(text, value)) return true;
    // A text such as "--spto" where a number was expected is reported as an unknown option, not as
    // "not a number".
    error = looksLikeOption(text) ? unknownOption(command, text) : argumentError(command, name, notANumber(text));
    return false;
}

std::string nthName(const std::string& name, std::size_t index, std::size_t count) {
    // Index counts from 0 and the shown number from 1: index 1 of count 3 gives "x (argument 2)",
    // while count 1 gives plain "x".
    return count > 1 ? name + " (argument " + std::to_string(index + 1) + ")" : name;
}

}  // namespace lorvane::tools

namespace lorvane::tools {

bool oneInputFile(const std::string& command, const Arguments& args, std::string& source, Error& error) {
    // Options are checked before the count, so "a.csv --x" reports the unknown option --x rather
    // than two arguments.
    for (const auto& a : args)
        if (looksLikeOption(a)) {
            error = unknownOption(command, a);
            return false;
        }
    if (args.size() != 1) {
        error = countError(command, "one file name (or -)", args.size());
        return false;
    }
    source = args[0];
    return true;
}

}  // namespace lorvane::tools

namespace lorvane::tools {

Error noValue(const std::string& command, const std::string& source) {
    // The status is exitData and showUsage stays false, since the command line itself was well
    // formed.
    return {command + ": " + source + " gives no value (nan) at these arguments", exitData, false};
}

}  // namespace lorvane::tools
