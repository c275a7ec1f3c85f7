// SPDX-License-Identifier: BSD-3-Clause
// Running the command-line tool from a test: arguments, standard input,
// and the status, standard output and standard error it leaves.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace lorvane::test {

struct CliResult {
    int status;
    std::string out, err;
};

inline std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline std::string tempPath(const char* tag) {
    return ::testing::TempDir() + "lorvane_cli_" + tag + "_" + std::to_string(getpid());
}

// Runs the tool with the given shell-quoted arguments and standard input.
inline CliResult runCli(const std::string& args, const std::string& input = "") {
    const std::string in = tempPath("in"), out = tempPath("out"), err = tempPath("err");
    std::ofstream(in) << input;
    const std::string command = std::string("'") + LORVANE_CLI_PATH + "' " + args + " <'" + in +
                                "' >'" + out + "' 2>'" + err + "'";
    const int raw = std::system(command.c_str());
    CliResult r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(out), slurp(err)};
    std::remove(in.c_str());
    std::remove(out.c_str());
    std::remove(err.c_str());
    return r;
}

}  // namespace lorvane::test
