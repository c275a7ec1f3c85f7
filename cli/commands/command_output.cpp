// SPDX-License-Identifier: BSD-3-Clause
#include "cli/commands/command_output.h"

#include <cstdio>

#include "cli/commands/arguments.h"
#include "cli/output_file.h"

namespace lorvane::tools {

// Strips the output option out of a command's arguments, then sends the command's finished text
// either to standard output or to the named file through OutputFile. takeOutputOption has to run
// before the remaining arguments are parsed, because it erases the option and its value from args.
// Its target then goes to writeCommandOutput, where an empty target means standard output.
bool takeOutputOption(const std::string& command, Arguments& args, std::string& target, Error& error) {
    target.clear();
    bool given = false;
    // i only advances past non-matching arguments, because erasing a pair moves the next argument
    // into slot i. For example, {"a","-o","f","b"} becomes {"a","b"} with i still 1, so "b" is
    // checked next.
    for (size_t i = 0; i < args.size();) {
        const std::string option = args[i];
        if (option != "-o" && option != "--output") {
            ++i;
            continue;
        }
        // A second -o or --output can only be seen here, since the first one and its value are
        // already erased.
        if (given) {
            error = argumentError(command, option, "the output file is given twice");
            return false;
        }
        if (i + 1 >= args.size() || args[i + 1].empty()) {
            error = argumentError(command, option, "needs a file name");
            return false;
        }
        if (args[i + 1] == "-") {
            error = argumentError(command, option, "needs a file name; without it the output goes to standard output");
            return false;
        }
        target = args[i + 1];
        given = true;
        args.erase(args.begin() + static_cast<std::ptrdiff_t>(i), args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
    }
    return true;
}

bool writeCommandOutput(const std::string& target, const std::string& text, Error& error) {
    if (target.empty()) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        // A failed write shows up through the flush result or the stream's error indicator.
        if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
        error = {"cannot write to standard output"};
        return false;
    }
    OutputFile output;
    std::string why;
    // The short-circuit means the file is committed only after open succeeds and every byte is
    // written.
    if (output.open(target, why) && std::fwrite(text.data(), 1, text.size(), output.stream()) == text.size() &&
        output.commit(why))
        return true;
    // why stays empty when only the write fell short, so the message then ends at the file name.
    error = {"cannot write " + target + (why.empty() ? "" : ": " + why)};
    return false;
}

}  // namespace lorvane::tools
