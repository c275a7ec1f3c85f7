// SPDX-License-Identifier: BSD-3-Clause
// What every command of the tool says, and with which status, when it cannot
// answer: one table of cases over the commands and the kinds of mistake (a
// non-number, trailing characters, an empty argument, the wrong count, an
// unknown option, a missing file, a law outside the domain, a probability
// outside [0, 1], a nan from the library), so that the messages stay in one
// form; then -o on every command that writes results, and isf.
#include <gtest/gtest.h>

#if defined(LORVANE_CLI_PATH)

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "cli/csv.h"
#include "cli_runner.h"
#include "lorvane.h"
#include "lorvane_distribution.h"

namespace {

using lorvane::test::CliResult;
using lorvane::test::runCli;
using lorvane::test::slurp;

const std::string dataDir = std::string(LORVANE_TEST_DATA_DIR) + "/cli/";

std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

const char* const book = "S,K,T,r,alpha,beta,delta\n100,110,0.5,0.05,15,-3,0.5\n";
const char* const quotes = "price,S,K,T,r\n10.450583572185565,100,100,1,0.05\n";
const char* const chain = "T,K,vol\n1,90,0.22\n1,100,0.2\n1,110,0.19\n0.5,100,0.2\n";
const char* const returns = "ret\n0.01\n-0.02\n0.005\n0.03\n-0.01\n0.002\n";

enum Usage { noUsage, usageFollows };

TEST(CliMessages, EveryCommandSaysWhatIsWrongInOneForm) {
    const struct {
        const char* args;
        const char* input;
        int status;
        const char* message;  // the first line of stderr, after "lorvane: "
        Usage usage;          // the command's usage line follows the message
    } cases[] = {
        // A positional argument that is not a number: "COMMAND: NAME: not a number: 'TEXT'".
        {"pdfNIG abc 1 0 1 0", "", 2, "pdfNIG: x: not a number: 'abc'", usageFollows},
        {"NIG_Call_BS_style 100 100 1 0.05 15 -3 0.5x 0.1 2", "", 2,
         "NIG_Call_BS_style: delta: not a number: '0.5x'", usageFollows},
        {"cdfN 1 1.5x", "", 2, "cdfN: x (argument 2): not a number: '1.5x'", usageFollows},
        {"safe_upper 15 -3 0.5 0.1 1 ''", "", 2, "safe_upper: tol: not a number: ''", usageFollows},
        {"cdf abc 15 -3 0.5", "", 2, "cdf: x: not a number: 'abc'", usageFollows},
        {"sf 0 15 -3 0.5 0.1x", "", 2, "sf: mu: not a number: '0.1x'", usageFollows},
        {"ppf '' 15 -3 0.5", "", 2, "ppf: p: not a number: ''", usageFollows},
        {"isf 0.01 15x -3 0.5", "", 2, "isf: alpha: not a number: '15x'", usageFollows},
        // An option's value: "COMMAND: OPTION: ...".
        {"calibrate - --spot x --rate 0", chain, 2, "calibrate: --spot: not a number: 'x'", usageFollows},
        {"calibrate - --spot 100 --rate 3%", chain, 2, "calibrate: --rate: not a number: '3%'", usageFollows},
        {"calibrate - --spot 100 --rate 0 --dividend ''", chain, 2, "calibrate: --dividend: not a number: ''",
         usageFollows},
        {"price --tol 1e-9x -", book, 2, "price: --tol: not a number: '1e-9x'", usageFollows},
        {"price --threads '' -", book, 2, "price: --threads: not a number: ''", usageFollows},
        // A field of a file: "line N: COLUMN: not a number: 'TEXT'", as the book pricer says it.
        {"price -", "S,K,T,r,alpha,beta,delta\n100,1x0,0.5,0.05,15,-3,0.5\n", 2, "line 2: K: not a number: '1x0'",
         noUsage},
        {"greeks -", "S,K,T,r,alpha,beta,delta\n100,1x0,0.5,0.05,15,-3,0.5\n", 2, "line 2: K: not a number: '1x0'",
         noUsage},
        {"iv -", "price,S,K,T,r\n,100,100,1,0.05\n", 2, "line 2: price: not a number: ''", noUsage},
        {"fit -", "ret\n0.01\n0.02x\n", 2, "line 3: ret: not a number: '0.02x'", noUsage},
        {"calibrate - --spot 100 --rate 0", "T,K,vol\n1,100,20%\n", 2, "line 2: vol: not a number: '20%'", noUsage},

        // The count: "COMMAND takes N ..., got M".
        {"pdfNIG 0 1 0 1", "", 2, "pdfNIG takes 5 arguments, got 4", usageFollows},
        {"cdfN", "", 2, "cdfN takes one or more arguments, got 0", usageFollows},
        {"martingale_mu 0.05 15 -3", "", 2, "martingale_mu takes 4 arguments, got 3", usageFollows},
        {"safe_upper 15 -3 0.5 0.1", "", 2, "safe_upper takes 5 or 6 arguments, got 4", usageFollows},
        {"cdf 0 15 -3", "", 2, "cdf takes 4 or 5 arguments, got 3", usageFollows},
        {"isf 0.5 15 -3 0.5 0 1", "", 2, "isf takes 4 or 5 arguments, got 6", usageFollows},
        {"fit", "", 2, "fit takes one file name (or -), got 0", usageFollows},
        {"greeks a b", "", 2, "greeks takes one file name (or -), got 2", usageFollows},
        {"iv", "", 2, "iv takes one file name (or -), got 0", usageFollows},
        {"calibrate a b --spot 100 --rate 0", "", 2, "calibrate takes one file name (or -), got 2", usageFollows},
        {"price a b", "", 2, "price takes one file name (or -), got 2", usageFollows},

        // An option the command does not have: "COMMAND has no option OPTION".
        {"pdfNIG --raw 0.1 15 -3 0.5 0.1", "", 2, "pdfNIG has no option --raw", usageFollows},
        {"cdf 0 15 -3 0.5 -x", "", 2, "cdf has no option -x", usageFollows},
        {"fit - --colum ret", returns, 2, "fit has no option --colum", usageFollows},
        {"greeks --skip-invalid -", book, 2, "greeks has no option --skip-invalid", usageFollows},
        {"iv -q -", quotes, 2, "iv has no option -q", usageFollows},
        {"calibrate - --spot 100 --rate 0 --dividends 0.01", chain, 2, "calibrate has no option --dividends",
         usageFollows},
        {"price --thread 2 -", book, 2, "price has no option --thread", usageFollows},
        // An option without its value, or given twice.
        {"fit - --column", returns, 2, "fit: --column: needs a column name", usageFollows},
        {"calibrate - --rate 0 --spot", chain, 2, "calibrate: --spot: needs a value", usageFollows},
        {"calibrate - --spot 100", chain, 2, "calibrate: --rate: is required (calibrate CHAIN --spot S --rate R)",
         usageFollows},
        {"calibrate - --spot 100 --rate 0 --target iv", chain, 2, "calibrate: --target: must be vol or price; got 'iv'",
         usageFollows},
        {"price - --threads", book, 2, "price: --threads: needs a value", usageFollows},
        {"greeks - -o", book, 2, "greeks: -o: needs a file name", usageFollows},
        {"cdf 0 15 -3 0.5 --output", "", 2, "cdf: --output: needs a file name", usageFollows},
        {"iv -o - -", quotes, 2, "iv: -o: needs a file name; without it the output goes to standard output",
         usageFollows},
        {"price -o a.csv -o b.csv -", book, 2, "price: -o: the output file is given twice", usageFollows},

        // A file that is not there.
        {"price /nonexistent/book.csv", "", 2, "cannot read /nonexistent/book.csv: No such file or directory", noUsage},
        {"greeks /nonexistent/book.csv", "", 2, "cannot read /nonexistent/book.csv: No such file or directory",
         noUsage},
        {"iv /nonexistent/q.csv", "", 2, "cannot read /nonexistent/q.csv: No such file or directory", noUsage},
        {"fit /nonexistent/r.csv", "", 2, "cannot read /nonexistent/r.csv: No such file or directory", noUsage},
        {"calibrate /nonexistent/c.csv --spot 100 --rate 0", "", 2,
         "cannot read /nonexistent/c.csv: No such file or directory", noUsage},

        // A number outside the domain: "COMMAND: NAME: must ...; got VALUE", as written.
        {"cdf 0 2 3 0.5", "", 2, "cdf: alpha: must exceed |beta| = 3 for a normal inverse Gaussian law; got 2",
         noUsage},
        {"sf 0 15 -3 0", "", 2, "sf: delta: must be a finite number above 0; got 0", noUsage},
        {"ppf 0.5 15 -3 0.5 inf", "", 2, "ppf: mu: must be a finite number; got inf", noUsage},
        {"isf 0.01 15 -3 -0.3", "", 2, "isf: delta: must be a finite number above 0; got -0.3", noUsage},
        {"ppf 1.5 15 -3 0.5", "", 2, "ppf: p: must be a probability, from 0 to 1; got 1.5", noUsage},
        {"isf -0.1 15 -3 0.5", "", 2, "isf: p: must be a probability, from 0 to 1; got -0.1", noUsage},
        {"ppf nan 15 -3 0.5", "", 2, "ppf: p: must be a probability, from 0 to 1; got nan", noUsage},
        {"BesselK1 1 -1", "", 2, "BesselK1: x (argument 2): must be above 0; got -1", noUsage},
        {"pdfNIG 0.1 2 0.5 -0.3 0.05", "", 2, "pdfNIG: delta: must be a finite number above 0; got -0.3", noUsage},
        {"theIntegrand_BS_style 2 3 0.3 0.05 0.1", "", 2,
         "theIntegrand_BS_style: alpha: must exceed |beta| = 3 for a normal inverse Gaussian law; got 2", noUsage},
        {"NIG_Call_BS_style 100 100 1 0.05 15 -3 0.5 0.1 -2", "", 2,
         "NIG_Call_BS_style: upper: must lie above ln(K/S) = 0; got -2 (the price integral would be empty or "
         "reversed)",
         noUsage},
        {"NIG_Call_BS_style 100 100 0 0.05 15 -3 0.5 0.1 2", "", 2,
         "NIG_Call_BS_style: T: must be a finite number above 0; got 0", noUsage},
        {"martingale_mu 0.05 2 1.5 0.5", "", 2,
         "martingale_mu: alpha: must exceed |beta + 1| = 2.5 for the underlying to have a finite mean; got 2",
         noUsage},
        {"safe_upper 15 -3 0.5 0.1 1 2", "", 2, "safe_upper: tol: must be a number between 0 and 1; got 2", noUsage},
        {"safe_upper 15 -3 0.5 0.1 0", "", 2, "safe_upper: T: must be a finite number above 0; got 0", noUsage},
        {"price --threads 0 -", book, 2, "price: --threads: must be a whole number from 1 to 1024; got 0", noUsage},
        {"calibrate - --spot -1 --rate 0", chain, 2, "calibrate: --spot: must be a finite number above 0; got -1",
         noUsage},
        {"greeks -", "S,K,T,r,alpha,beta,delta\n100,100,1,0.05,2,-3,0.5\n", 2,
         "line 2: alpha: must exceed |beta| = 3 for a normal inverse Gaussian law; got 2", noUsage},
        {"fit -", "ret\n0.01\ninf\n", 2, "line 3: ret: must be a finite number; got inf", noUsage},
        // A drift that puts the law beyond e^(mu T) of a finite double: the
        // module would give a finite, wrong price.
        {"price -", "S,K,T,r,alpha,beta,delta\n100,100,1,1e300,15,-3,0.5\n", 2,
         "line 2: r: the law's location mu T must lie within +-700 (e^(mu T) a finite double); the drift worked "
         "out for r - q, 1.0000000000000001e+300, gives mu T = 1.0000000000000001e+300",
         noUsage},
        {"greeks -", "S,K,T,r,alpha,beta,delta,mu\n100,100,2,0.05,15,-3,0.5,400\n", 2,
         "line 2: mu: the law's location mu T must lie within +-700 (e^(mu T) a finite double); got mu T = 800",
         noUsage},
        {"NIG_Call_BS_style 100 100 1 0.05 15 -3 0.5 1e10 1.00000001e10", "", 2,
         "NIG_Call_BS_style: mu: the law's location mu T must lie within +-700 (e^(mu T) a finite double); got "
         "mu T = 10000000000",
         noUsage},

        // A chain no law can fit: too few quotes, or a rate beyond every law.
        {"calibrate - --spot 100 --rate 0", "T,K,vol\n1,90,0.22\n1,100,0.2\n", 2,
         "standard input has 2 quote(s) with a positive weight; the law's three parameters (alpha, beta, delta) "
         "need at least 3",
         noUsage},
        {"calibrate - --spot 100 --rate 1e10", chain, 2,
         "line 2: T: (r - q) T = 10000000000 lies beyond +-700: e^((r - q) T) is no finite double, and no law "
         "prices this quote",
         noUsage},

        // A law in its domain at which the module has no value (the density
        // at x = +inf with beta > 0): nan is written, and marked.
        {"pdfNIG inf 2 0.5 0.3 0.05", "", 1, "pdfNIG: the module gives no value (nan) at these arguments", noUsage},
    };
    for (const auto& c : cases) {
        const CliResult r = runCli(c.args, c.input);
        EXPECT_EQ(r.status, c.status) << c.args;
        EXPECT_EQ(r.out, c.status == 1 ? "nan\n" : "") << c.args;
        EXPECT_EQ(firstLine(r.err), std::string("lorvane: ") + c.message) << c.args;
        const std::string command = firstLine(c.args).substr(0, std::string(c.args).find(' '));
        EXPECT_EQ(r.err.find("\nusage: lorvane " + command + " ") != std::string::npos, c.usage == usageFollows)
            << c.args << "\n" << r.err;
    }
}

// A NaN argument is answered with nan, and --unchecked passes a module
// function its arguments as they are, as a host program would.
TEST(CliMessages, NanArgumentsAndUncheckedEvaluation) {
    const CliResult nanX = runCli("cdf nan 15 -3 0.5");
    EXPECT_EQ(nanX.status, 0) << nanX.err;
    EXPECT_EQ(nanX.out, "nan\n");
    const CliResult raw = runCli("pdfNIG --unchecked 0.1 2 0.5 -0.3 0.05");
    EXPECT_EQ(raw.status, 0) << raw.err;
    EXPECT_EQ(raw.out, lorvane::csv::formatNumber(pdfNIG(0.1, 2, 0.5, -0.3, 0.05)) + "\n");
    const CliResult rawNan = runCli("BesselK1 --unchecked -1 1");
    EXPECT_EQ(rawNan.status, 0) << rawNan.err;
    EXPECT_EQ(rawNan.out, "nan\n" + lorvane::csv::formatNumber(BesselK1(1)) + "\n");
}

// A row that passes the checks but whose price (or a limit worked out for it)
// is nan is not a price: every row is written, each such row is named on
// stderr with what gave no value, and the status is 1.
TEST(CliMessages, ABookRowPricedNanIsNamedAndTheRunIsNotASuccess) {
    const std::string header = "S,K,T,r,alpha,beta,delta\n";
    const CliResult r = runCli("price -", header +
                                              "100,100,1,0.05,15,-3,0.5\n"
                                              "100,100,1,0.05,1e300,-3,0.5\n"  // no upper limit for this law
                                              "100,100,1e-300,0.05,15,-3,0.5\n");
    EXPECT_EQ(r.status, 1) << r.err;
    std::istringstream out(r.out);
    std::string line;
    std::vector<std::string> prices;
    while (std::getline(out, line)) prices.push_back(line.substr(line.rfind(',') + 1));
    ASSERT_EQ(prices.size(), 4u) << r.out;
    EXPECT_NE(prices[1], "nan");
    EXPECT_EQ(prices[2], "nan");
    EXPECT_EQ(prices[3], "nan");
    EXPECT_EQ(r.err,
              "lorvane: line 3: upper: no value (nan) worked out for this law and horizon\n"
              "lorvane: line 4: price: no value (nan) at this row\n"
              "lorvane: 2 of 3 prices have no value: their price is nan\n");

    // A quote just above its intrinsic value as computed here, that the
    // library still finds no volatility for, is not called below it.
    const CliResult iv = runCli("iv -", "price,S,K,T,r\n1e-300,100,100,1e-300,0.05\n");
    EXPECT_EQ(iv.status, 1);
    EXPECT_EQ(firstLine(iv.err),
              "lorvane: line 2: call price 1e-300 has no time value to find a volatility from above its intrinsic "
              "value 0 (S e^(-qT) - K e^(-rT))");
}

// Every command that writes results takes -o FILE (and --output FILE): the
// file holds exactly what standard output would, and a refused run leaves an
// earlier file as it was.
TEST(CliMessages, EveryCommandWritesToAFileWithO) {
    const std::string path = ::testing::TempDir() + "lorvane_messages_out.txt";
    const std::string returnsFile = "'" + dataDir + "returns.csv' --column ret";
    const struct {
        std::string args;
        const char* input;
    } cases[] = {
        {"cdfN 1.96 0", ""},
        {"pdfNIG 0.1 15 -3 0.5 0.1", ""},
        {"NIG_Call_BS_style 100 100 1 0.05 15 -3 0.5 0.13456514530971847 2", ""},
        {"martingale_mu 0.05 15 -3 0.5", ""},
        {"safe_upper 15 -3 0.5 0.1 1", ""},
        {"cdf -0.05 15 -3 0.5 0.1", ""},
        {"sf 0.8 15 -3 0.5 0.1", ""},
        {"ppf 0.01 15 -3 0.5 0.1", ""},
        {"isf 0.01 15 -3 0.5 0.1", ""},
        {"fit " + returnsFile, ""},
        {"greeks -", book},
        {"iv -", quotes},
        {"calibrate - --spot 100 --rate 0.03", chain},
        {"price -", book},
    };
    for (const auto& c : cases) {
        const CliResult toStdout = runCli(c.args, c.input);
        ASSERT_EQ(toStdout.status, 0) << c.args << "\n" << toStdout.err;
        ASSERT_NE(toStdout.out, "") << c.args;
        for (const char* option : {"-o", "--output"}) {
            std::remove(path.c_str());
            const CliResult toFile = runCli(c.args + " " + option + " '" + path + "'", c.input);
            EXPECT_EQ(toFile.status, 0) << c.args << " " << option << "\n" << toFile.err;
            EXPECT_EQ(toFile.out, "") << c.args;
            EXPECT_EQ(slurp(path), toStdout.out) << c.args << " " << option;
        }
        // Written before the arguments, as well.
        const std::string command = c.args.substr(0, c.args.find(' '));
        const CliResult before = runCli(command + " -o '" + path + "'" + c.args.substr(command.size()), c.input);
        EXPECT_EQ(before.status, 0) << c.args << "\n" << before.err;
        EXPECT_EQ(slurp(path), toStdout.out) << c.args;
        // A run refused for its arguments leaves the file as it was.
        EXPECT_EQ(runCli(c.args + " --no-such-option -o '" + path + "'", c.input).status, 2) << c.args;
        EXPECT_EQ(slurp(path), toStdout.out) << c.args;
    }
    std::remove(path.c_str());
}

// isf is the companion library's upper quantile, to the bit, and beside ppf
// it keeps the digits of a small upper-tail probability.
TEST(CliMessages, IsfIsTheUpperQuantile) {
    const double alpha = 15, beta = -3, delta = 0.5, mu = 0.1;
    const std::string law = " 15 -3 0.5 0.1";
    for (double p : {0.5, 0.01, 1e-9, 1e-100}) {
        const std::string text = lorvane::csv::formatNumber(p);
        const CliResult r = runCli("isf " + text + law);
        ASSERT_EQ(r.status, 0) << r.err;
        const double x = lorvane_nig_isf(p, alpha, beta, delta, mu);
        EXPECT_EQ(r.out, lorvane::csv::formatNumber(x) + "\n") << p;
        // sf at the quantile gives p back (the library's own accuracy
        // statement: 1e-13 relative, or the spacing of doubles at x).
        const double back = lorvane_nig_sf(x, alpha, beta, delta, mu);
        const double spacing = 4 * lorvane_nig_pdf(x, alpha, beta, delta, mu) * std::fabs(std::nextafter(x, INFINITY) - x);
        EXPECT_NEAR(back, p, std::max(1e-13 * p, spacing)) << p;
    }
    // At p = 1/2 the two quantiles meet (each from its own tail, so to the
    // accuracy of the tails, not to the bit); at the ends they are infinite.
    double upper = 0, lower = 0;
    ASSERT_TRUE(lorvane::csv::parseNumber(firstLine(runCli("isf 0.5" + law).out), upper));
    ASSERT_TRUE(lorvane::csv::parseNumber(firstLine(runCli("ppf 0.5" + law).out), lower));
    EXPECT_NEAR(upper, lower, 1e-12 * delta);
    EXPECT_EQ(runCli("isf 0" + law).out, "inf\n");
    EXPECT_EQ(runCli("isf 1" + law).out, "-inf\n");
    const CliResult help = runCli("isf --help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: lorvane isf P ALPHA BETA DELTA [MU]", 0), 0u) << help.out;
}

}  // namespace

#endif
