// SPDX-License-Identifier: BSD-3-Clause
#include "cli/commands/command_output.h"

#include <cstdio>

#include "cli/output_file.h"

namespace lorvane::tools {

bool takeOutputOption(Arguments& args, std::string& target, Error& error) {
    target.clear();
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "-o" && args[i] != "--output") continue;
        if (i + 1 >= args.size() || args[i + 1].empty()) {
            error = {args[i] + " needs a file name", exitUsage, true};
            return false;
        }
        target = args[i + 1];
        args.erase(args.begin() + static_cast<std::ptrdiff_t>(i), args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
        return true;
    }
    return true;
}

bool writeCommandOutput(const std::string& target, const std::string& text, Error& error) {
    if (target.empty()) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
        error = {"cannot write to standard output"};
        return false;
    }
    OutputFile output;
    std::string why;
    if (output.open(target, why) && std::fwrite(text.data(), 1, text.size(), output.stream()) == text.size() &&
        output.commit(why))
        return true;
    error = {"cannot write " + target + (why.empty() ? "" : ": " + why)};
    return false;
}

}  // namespace lorvane::tools
