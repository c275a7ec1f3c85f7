// SPDX-License-Identifier: BSD-3-Clause
// The command-line tool: evaluations, pricing a CSV file, and the error
// path for bad input (one-line message plus usage on stderr, status 2).
#include <gtest/gtest.h>

#if defined(LORVANE_CLI_PATH)

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/csv.h"
#include "cli_runner.h"
#include "lorvane.h"

namespace {

using lorvane::test::CliResult;
using lorvane::test::runCli;
using lorvane::test::slurp;

TEST(Cli, EvaluatesEachArgumentWithSeventeenDigits) {
    // Each argument gets its own output line, in argument order, with up to 17 significant digits,
    // enough for the text to read back as the same double; an exact value such as 0.5 prints
    // without trailing zeros.
    const CliResult r = runCli("cdfN 1.96 -1.5 0");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "0.97500210485177952\n0.066807201268858057\n0.5\n");
    EXPECT_EQ(r.err, "");
}

TEST(Cli, PrintsNanAndInfinityPlainly) {
    const CliResult r = runCli("cdfN nan inf -inf");
    EXPECT_EQ(r.status, 0) << r.err;
    // NaN prints as "nan", while the infinities print as cdfN's limits 1 and 0.
    EXPECT_EQ(r.out, "nan\n1\n0\n");
}

TEST(Cli, BadInputGivesStatusTwoAndUsage) {
    // Each case pairs shell-quoted arguments with the message expected after the "lorvane: "
    // prefix; "''" reaches the tool as one empty argument, because runCli pastes the arguments
    // unquoted into a shell command.
    const struct {
        const char* args;
        const char* message;
    } cases[] = {
        {"", "no command given"},
        {"cdfn 1", "unknown function or command 'cdfn'"},
        {"cdfN", "cdfN takes one or more arguments, got 0"},
        {"cdfN 1.5x", "cdfN: x: not a number: '1.5x'"},
        {"cdfN ''", "cdfN: x: not a number: ''"},
        {"pdfNIG 0 1 0 1", "pdfNIG takes 5 arguments, got 4"},
        {"NIG_Call_BS_style 1 2 3 4 5 6 7 8 9 10", "NIG_Call_BS_style takes 9 arguments, got 10"},
        {"price", "price takes one file name (or -), got 0"},
    };
    for (const auto& c : cases) {
        const CliResult r = runCli(c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_EQ(r.out, "") << c.args;
        // When stderr has no newline, find gives npos and substr keeps the whole text, so a
        // one-line message still compares.
        const std::string firstLine = r.err.substr(0, r.err.find('\n'));
        EXPECT_EQ(firstLine, std::string("lorvane: ") + c.message) << c.args;
        // The usage text must follow somewhere after the message on stderr, and none of it may go
        // to stdout.
        EXPECT_NE(r.err.find("usage: lorvane"), std::string::npos) << c.args;
    }
}

TEST(Cli, HelpGoesToStdoutWithStatusZero) {
    const CliResult r = runCli("--help");
    EXPECT_EQ(r.status, 0);
    // rfind from position 0 matches only at the start, so the help text must begin with the usage
    // line.
    EXPECT_EQ(r.out.rfind("usage: lorvane", 0), 0u);
}

TEST(Cli, MalformedOptionTableStopsBeforeAnyPrice) {
    const std::string header = "S,K,T,r,alpha,beta,delta,mu,upper\n";
    const std::string good = "100,100,1,0.05,20,-3,0.5,0.05,3\n";
    const struct {
        std::string input;
        std::string error;
    } cases[] = {
        {good, "line 1: missing header S,K,T,r,alpha,beta,delta,mu,upper"},
        {"", "line 1: missing header S,K,T,r,alpha,beta,delta,mu,upper"},
        {header + good + "100,100,1,0.05,20,-3,0.5,0.05\n", "line 3: expected 9 fields, found 8"},
        {header + good + good + "100,100,1,0.05,20,-3,0.5,0.05,3,7\n",
         "line 4: expected 9 fields, found 10"},
        {header + "100,abc,1,0.05,20,-3,0.5,0.05,3\n", "line 2: K: not a number: 'abc'"},
        {header + good + ",100,1,0.05,20,-3,0.5,0.05,3\n", "line 3: S: not a number: ''"},
    };
    for (const auto& c : cases) {
        const CliResult r = runCli("price -", c.input);
        EXPECT_EQ(r.status, 2) << c.input;
        EXPECT_EQ(r.out, "") << c.input;
        // Table errors give exactly one stderr line, with no usage text after it.
        EXPECT_EQ(r.err, "lorvane: " + c.error + "\n") << c.input;
    }
}

// The bundled example file, priced end to end through the shared module:
// every row comes back as it was with a price column, each price the same
// double as a direct call.
TEST(Cli, PricesTheExampleOptions) {
    const std::string path = std::string(LORVANE_TEST_DATA_DIR) + "/../../examples/options.csv";
    const std::string input = slurp(path);
    ASSERT_FALSE(input.empty()) << path;
    const CliResult r = runCli("price '" + path + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::istringstream in(input), out(r.out);
    std::string inLine, outLine;
    ASSERT_TRUE(std::getline(in, inLine) && std::getline(out, outLine));
    EXPECT_EQ(outLine, inLine + ",price");
    int rows = 0;
    while (std::getline(in, inLine)) {
        ASSERT_TRUE(std::getline(out, outLine)) << "missing row for " << inLine;
        // The input row plus a comma must start the output row; strtod then reads the price just
        // past that comma.
        ASSERT_EQ(outLine.rfind(inLine + ",", 0), 0u) << outLine;
        const std::vector<double> v = lorvane::csv::numbers(lorvane::csv::splitFields(inLine));
        ASSERT_EQ(v.size(), 9u) << inLine;
        const double printed = std::strtod(outLine.c_str() + inLine.size() + 1, nullptr);
        const double direct =
            NIG_Call_BS_style(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]);
        // Exact equality: the printed digits must read back to the very double the direct call
        // returns.
        EXPECT_EQ(printed, direct) << inLine;
        EXPECT_GT(printed, 0.0) << inLine;
        ++rows;
    }
    // An output line left after the last input row means the tool printed more rows than it read.
    EXPECT_FALSE(std::getline(out, outLine)) << "extra output: " << outLine;
    EXPECT_EQ(rows, 12);
}

TEST(Cli, UnreadableFileIsReported) {
    const CliResult r = runCli("price /nonexistent/options.csv");
    EXPECT_EQ(r.status, 2);
    // Only a substring is checked, so any wording around the message is allowed.
    EXPECT_NE(r.err.find("cannot read /nonexistent/options.csv"), std::string::npos);
}

}  // namespace

#endif
