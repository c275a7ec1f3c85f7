// SPDX-License-Identifier: BSD-3-Clause
// Pricing books with the command-line tool: threads, column layouts, the
// worked-out mu and upper, and input from a pipe.
#include <gtest/gtest.h>

#if defined(LORVANE_CLI_PATH)

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/csv.h"
#include "cli_runner.h"
#include "lorvane.h"
#include "lorvane_inputs.h"

namespace {

using lorvane::test::CliResult;
using lorvane::test::runCli;
using lorvane::test::slurp;

std::string format(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.17g", v);
    return buffer;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

std::string lastField(const std::string& line) { return line.substr(line.rfind(',') + 1); }

// A book of n rows over a few laws, an id column in front and a quoted note
// behind; with impossible rows mixed in (inadmissible laws, a reversed
// interval, zero or negative spot, NaN strike) unless told otherwise.
std::string mixedBook(int n, bool withImpossible = true) {
    std::string book = "id,S,K,T,r,alpha,beta,delta,mu,upper,note\n";
    const double alphas[] = {15, 6, 2.5, 40};
    const double betas[] = {-5, -1, 0.5, 3};
    for (int i = 0; i < n; ++i) {
        const int law = i % 4;
        double S = 100, K = 60 + (i * 7919 % 800) / 10.0, T = 0.05 + (i % 13) * 0.2, r = 0.03;
        double alpha = alphas[law], beta = betas[law], delta = 0.5 + 0.1 * (i % 3);
        double mu = lorvane::martingale_mu(r, alpha, beta, delta), upper = 4.0 + (i % 5);
        switch (withImpossible ? i % 97 : 0) {
            case 11: beta = alpha - 0.5; break;  // beta + 1 > alpha
            case 23: upper = -1; break;          // reversed interval
            case 37: S = 0; break;
            case 41: S = -100; break;
            case 53: K = std::nan(""); break;
            default: break;
        }
        book += std::to_string(i) + "," + format(S) + "," + format(K) + "," + format(T) + "," +
                format(r) + "," + format(alpha) + "," + format(beta) + "," + format(delta) + "," +
                format(mu) + "," + format(upper) + ",\"row " + std::to_string(i) + ", kept\"\n";
    }
    return book;
}

TEST(CliBook, ThreadsGiveByteIdenticalOutputInInputOrder) {
    const std::string book = mixedBook(100000);
    const CliResult one = runCli("price --skip-invalid --threads 1 -", book);
    ASSERT_EQ(one.status, 0) << one.err;
    const std::vector<std::string> out = lines(one.out);
    ASSERT_EQ(out.size(), 100001u);
    // In input order, each row as given with its price; the skipped rows are
    // there, with an empty price and their reason.
    EXPECT_EQ(out[0], "id,S,K,T,r,alpha,beta,delta,mu,upper,note,price,reason");
    EXPECT_EQ(out[12].rfind("11,", 0), 0u);
    EXPECT_EQ(lastField(out[12]).rfind("alpha: must exceed |beta + 1|", 0), 0u) << out[12];
    int skipped = 0;
    for (const auto& line : out) skipped += !lastField(line).empty();
    EXPECT_GT(skipped, 1000);
    EXPECT_EQ(one.err, "lorvane: skipped " + std::to_string(skipped - 1) + " impossible rows (see the reason column)\n");
    for (const char* threads : {"--threads 3", ""}) {
        const CliResult many = runCli(std::string("price --skip-invalid ") + threads + " -", book);
        EXPECT_EQ(many.status, 0) << many.err;
        EXPECT_TRUE(many.out == one.out) << threads;
    }
}

TEST(CliBook, MalformedRowStopsEveryThreadCountBeforeOutput) {
    std::string book = mixedBook(20000, false);
    book += "20000,100,100,1,0.03,15,-5,0.5,0.2,5,x\n";
    book += "20001,100,100,1,0.03,15,-5,0.5,oops,5,x\n";
    for (const char* threads : {"1", "4"}) {
        const CliResult r = runCli(std::string("price --threads ") + threads + " -", book);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "lorvane: line 20003: mu: not a number: 'oops'\n");
    }
}

TEST(CliBook, ExtraAndReorderedColumnsPriceAsThePlainBook) {
    const std::string plainPath = std::string(LORVANE_TEST_DATA_DIR) + "/../../examples/options.csv";
    const std::vector<std::string> plain = lines(slurp(plainPath));
    ASSERT_GT(plain.size(), 1u);
    // Columns reversed, an id in front, a note (with a comma) behind.
    std::string shuffled = "id, upper,mu,delta,beta,alpha,r,T,K,S ,note\n";
    for (size_t i = 1; i < plain.size(); ++i) {
        const std::vector<std::string> f = lorvane::csv::splitFields(plain[i]);
        shuffled += "opt" + std::to_string(i);
        for (size_t j = f.size(); j-- > 0;) shuffled += "," + f[j];
        shuffled += ",\"a, b\"\n";
    }
    const CliResult a = runCli("price '" + plainPath + "'");
    const CliResult b = runCli("price -", shuffled);
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    const std::vector<std::string> pa = lines(a.out), pb = lines(b.out), sb = lines(shuffled);
    ASSERT_EQ(pa.size(), pb.size());
    for (size_t i = 1; i < pa.size(); ++i) {
        EXPECT_EQ(pb[i], sb[i] + "," + lastField(pa[i]));  // passed through, price appended
    }
}

TEST(CliBook, WorkedOutMuAndUpperRoundTrip) {
    const std::string book =
        "K,T,S,r,alpha,beta,delta,price\n"
        "90,0.25,100,0.03,15,-5,0.5,0\n"
        "100,1,100,0.03,15,-5,0.5,0\n"
        "100,1,100,0.03,6,-1,0.6,0\n"
        "120,2,100,0.01,2.5,0.5,0.4,0\n";
    const CliResult first = runCli("price -", book);
    ASSERT_EQ(first.status, 0) << first.err;
    const std::vector<std::string> out = lines(first.out);
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(out[0], "K,T,S,r,alpha,beta,delta,price,mu,upper");
    for (size_t i = 1; i < out.size(); ++i) {
        std::vector<double> v;
        for (const double x : lorvane::csv::numbers(lorvane::csv::splitFields(out[i]))) v.push_back(x);
        const double K = v[0], T = v[1], S = v[2], r = v[3], alpha = v[4], beta = v[5],
                     delta = v[6], price = v[7], mu = v[8], upper = v[9];
        EXPECT_EQ(mu, lorvane::martingale_mu(r, alpha, beta, delta)) << out[i];
        EXPECT_EQ(upper, lorvane::safe_upper(alpha, beta, delta, mu, T)) << out[i];
        EXPECT_EQ(price, NIG_Call_BS_style(S, K, T, r, alpha, beta, delta, mu, upper)) << out[i];
    }
    // The priced book, read again, gives itself back: the values written
    // are the values used, the price column is replaced in place.
    const CliResult second = runCli("price --threads 2 -", first.out);
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.out, first.out);

    // A looser tolerance moves the limit in.
    const CliResult loose = runCli("price --tol 1e-6 -", book);
    ASSERT_EQ(loose.status, 0) << loose.err;
    const std::vector<std::string> looseOut = lines(loose.out);
    EXPECT_LT(std::strtod(lastField(looseOut[2]).c_str(), nullptr),
              std::strtod(lastField(out[2]).c_str(), nullptr));
}

TEST(CliBook, PipeAndFileGiveTheSameOutput) {
    const std::string path = std::string(LORVANE_TEST_DATA_DIR) + "/../../examples/options.csv";
    const CliResult file = runCli("price '" + path + "'");
    ASSERT_EQ(file.status, 0) << file.err;
    // A pipe cannot be read twice: the tool keeps a copy while checking it.
    const std::string command = "cat '" + path + "' | '" LORVANE_CLI_PATH "' price --threads 2 -";
    std::FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    EXPECT_EQ(pclose(pipe), 0);
    EXPECT_EQ(out, file.out);
}

TEST(CliBook, BadHeadersAndOptionsAreReported) {
    const struct {
        const char* args;
        std::string input;
        std::string firstLine;
    } cases[] = {
        {"price -", "S,K,T,r,alpha,beta,mu\n1,2,3,4,5,6,7\n", "lorvane: line 1: the header has no column delta"},
        {"price -", "\n\nS,K,K,T,r,alpha,beta,delta\n", "lorvane: line 3: column K appears twice in the header"},
        {"price -", "id,note\n1,2\n", "lorvane: line 1: missing header S,K,T,r,alpha,beta,delta,mu,upper"},
        {"price --threads 0 -", "", "lorvane: price: --threads: must be a whole number from 1 to 1024; got 0"},
        {"price --threads two -", "", "lorvane: price: --threads: not a number: 'two'"},
        {"price --threads 1.5 -", "", "lorvane: price: --threads: must be a whole number from 1 to 1024; got 1.5"},
        {"price - --threads", "", "lorvane: price: --threads: needs a value"},
        {"price --tol 0 -", "", "lorvane: price: --tol: must be a number between 0 and 1; got 0"},
        {"price --threads 2 a.csv b.csv", "", "lorvane: price takes one file name (or -), got 2"},
    };
    for (const auto& c : cases) {
        const CliResult r = runCli(c.args, c.input);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_EQ(r.out, "") << c.args;
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.firstLine) << c.args;
    }
}

// A 37 MB book through a pipe: the tool's largest resident size stays far
// below the size of the book (rows are read, priced and written in rounds).
// The size is read by a small Python parent: a child forked from this test
// process (large under valgrind) would count the test's own pages.
TEST(CliBook, StreamsABookLargerThanItsMemory) {
    const std::string path = lorvane::test::tempPath("large_book");
    {
        std::ofstream book(path);
        book << "id,S,K,T,r,alpha,beta,delta,mu,upper,note\n";
        const std::string note(360, 'x');
        // Expired options (T = 0, priced at their intrinsic value) keep the
        // pricing quick; the rows still go the whole way.
        for (int i = 0; i < 100000; ++i)
            book << i << ",100,90,0,0.03,15,-5,0.5,0.2,5," << note << "\n";
    }
    const std::string pipeline =
        "cat '" + path + "' | '" LORVANE_CLI_PATH "' price --threads 2 - | wc -l > '" + path + ".count'";
    const std::string command =
        "/usr/bin/python3 -c 'import resource, subprocess, sys; "
        "subprocess.run([\"sh\", \"-c\", sys.argv[1]], check=True); "
        "print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)' \"" + pipeline +
        "\" > '" + path + ".rss'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(slurp(path + ".count"), "100001\n");
    const long kilobytes = std::strtol(slurp(path + ".rss").c_str(), nullptr, 10);
    EXPECT_GT(kilobytes, 0);
    EXPECT_LT(kilobytes, 20 * 1024);
    for (const char* suffix : {"", ".count", ".rss"}) std::remove((path + suffix).c_str());
}

// On a terminal the tool keeps a progress line on stderr; util-linux's
// script gives it one.
TEST(CliBook, ShowsProgressOnATerminal) {
    if (std::system("command -v script >/dev/null 2>&1") != 0) GTEST_SKIP() << "no script(1)";
    const std::string book = lorvane::test::tempPath("progress_book");
    std::ofstream(book) << mixedBook(300, false);
    const std::string seen = lorvane::test::tempPath("progress_seen");
    const std::string command = "script -qec \"'" LORVANE_CLI_PATH "' price '" + book +
                                "' > /dev/null\" /dev/null > '" + seen + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string terminal = slurp(seen);
    EXPECT_NE(terminal.find("lorvane: priced 300 of 300 rows (100%)"), std::string::npos) << terminal;
    // Not on a file or pipe.
    const CliResult quiet = runCli("price '" + book + "'");
    EXPECT_EQ(quiet.err, "");
    std::remove(book.c_str());
    std::remove(seen.c_str());
}

TEST(CliBook, WorkedOutInputsAsCommands) {
    const CliResult mu = runCli("martingale_mu 0.03 15 -5 0.5");
    EXPECT_EQ(mu.out, format(lorvane::martingale_mu(0.03, 15, -5, 0.5)) + "\n");
    const CliResult upper = runCli("safe_upper 6 -1 0.6 0.08 0.25 1e-8");
    EXPECT_EQ(upper.out, format(lorvane::safe_upper(6, -1, 0.6, 0.08, 0.25, 1e-8)) + "\n");
    const CliResult bad = runCli("safe_upper 6 -1 0.6 0.08");
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.err.substr(0, bad.err.find('\n')), "lorvane: safe_upper takes 5 or 6 arguments, got 4");
}

}  // namespace

#endif
