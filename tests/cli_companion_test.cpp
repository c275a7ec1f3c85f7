// SPDX-License-Identifier: BSD-3-Clause
// The command-line tool's commands on the companion library: the numbers
// they write are the library's (read back to the bit), implied volatilities
// recover the volatility of an independently computed Black-Scholes price,
// a calibration gives back the law its quotes were made with, and every
// kind of bad input is refused with a message naming its line.
#include <gtest/gtest.h>

#if defined(LORVANE_CLI_PATH)

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli/csv.h"
#include "cli_runner.h"
#include "lorvane_options.h"

namespace {

using lorvane::test::CliResult;
using lorvane::test::runCli;

const std::string dataDir = std::string(LORVANE_TEST_DATA_DIR) + "/cli/";

// Splits a whole output into rows of fields using the tool's own CSV splitter, so out[0] is the
// header and out[i] is data row i. Tests that may meet a quoted field with a comma index from the
// end of a row.
std::vector<std::vector<std::string>> lines(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) rows.push_back(lorvane::csv::splitFields(line));
    return rows;
}

// Starts at NaN so a field that fails to parse yields NaN. The non-fatal EXPECT records the
// offending text, and the comparison that follows then fails too, naming the row.
double number(const std::string& text) {
    double v = std::nan("");
    EXPECT_TRUE(lorvane::csv::parseNumber(text, v)) << text;
    return v;
}

// When there is no newline, find returns npos and substr gives the whole text, so a one-line or
// empty stderr compares as it is.
std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// The distribution functions come from the companion library; until it has
// them the commands report that, and their value tests are skipped.
bool companionHas(const std::string& command, const std::string& input = "") {
    // Only exit status 3 together with "does not export" on stderr counts as absent. Any other
    // result, including a different failure, counts as present, so the value test runs and reports
    // it.
    const CliResult r = runCli(command, input);
    return !(r.status == 3 && r.err.find("does not export") != std::string::npos);
}

TEST(CliGreeks, WritesTheLibrarysGreeksForEveryRow) {
    // Covers a quoted id with a comma, the type spelled call, PUT, c and p, empty mu/upper/lower
    // fields, a given mu and upper (row c), and a given lower (row d).
    const std::string book =
        "id,S,K,T,r,q,type,alpha,beta,delta,mu,upper,lower\n"
        "a,100,90,0.5,0.03,0.01,call,15,-3,0.5,,,\n"
        "\"b, quoted\",100,110,0.5,0.03,0.01,PUT,15,-3,0.5,,,\n"
        "c,250,250,0.0027397260273972603,0.05,0,c,6,-2.5,0.9,0.02,1.5,\n"
        "d,100,60,10,0.01,0.02,p,15,-3,0.5,,,-4\n";
    const CliResult r = runCli("greeks -", book);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto out = lines(r.out);
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')),
              "id,S,K,T,r,q,type,alpha,beta,delta,mu,upper,lower,price,spot_delta,gamma,theta,rho,d_alpha,d_beta,"
              "d_delta");
    // The first 26 characters of the first data row show the id and inputs are written back as
    // given, ahead of the appended columns.
    EXPECT_EQ(r.out.substr(r.out.find('\n') + 1, 26), "a,100,90,0.5,0.03,0.01,cal");
    EXPECT_NE(r.out.find("\n\"b, quoted\",100,110"), std::string::npos) << "a quoted field is written back quoted";
    // An empty mu, upper or lower field in the book is matched here by passing NaN to nig_greeks,
    // so the tool's values must equal the library's for that call bit for bit.
    const double nan = std::nan("");
    const struct {
        lorvane::OptionKind kind;
        // limit takes the row's upper for calls and its lower for puts, matching the book: 1.5 in
        // row c, -4 in row d.
        double S, K, T, r, q, alpha, beta, delta, mu, limit;
    } expected[] = {
        {lorvane::OptionKind::call, 100, 90, 0.5, 0.03, 0.01, 15, -3, 0.5, nan, nan},
        {lorvane::OptionKind::put, 100, 110, 0.5, 0.03, 0.01, 15, -3, 0.5, nan, nan},
        {lorvane::OptionKind::call, 250, 250, 1 / 365.0, 0.05, 0, 6, -2.5, 0.9, 0.02, 1.5},
        {lorvane::OptionKind::put, 100, 60, 10, 0.01, 0.02, 15, -3, 0.5, nan, -4},
    };
    for (size_t i = 0; i < 4; ++i) {
        const auto& e = expected[i];
        const lorvane::Greeks g =
            lorvane::nig_greeks(e.kind, e.S, e.K, e.T, e.r, e.q, e.alpha, e.beta, e.delta, e.mu, e.limit);
        // The quoted field counts as two when split naively: read from the end.
        const auto& row = out[i + 1];
        // The eight computed columns are the row's last eight, so position n - 8 + k works whether
        // or not the quoted id split into extra fields. With 21 fields, the price sits at index
        // 13.
        const size_t n = row.size();
        const double want[] = {g.price, g.delta, g.gamma, g.theta, g.rho, g.d_alpha, g.d_beta, g.d_delta};
        for (size_t k = 0; k < 8; ++k)
            EXPECT_EQ(number(row[n - 8 + k]), want[k]) << "row " << i << ", column " << k;
        // Each case must be a real, positive price; otherwise two NaNs or zeros could meet the
        // equality checks by accident.
        EXPECT_TRUE(std::isfinite(g.price) && g.price > 0) << "row " << i;
    }
}

TEST(CliGreeks, RefusesABadBookNamingTheLine) {
    const std::string header = "S,K,T,r,alpha,beta,delta,type\n";
    const struct {
        const char* book;
        const char* message;
    } cases[] = {
        {"S,K,T,r,alpha,beta\n100,100,1,0.05,15,-3\n",
         "standard input has no column delta (its header: S,K,T,r,alpha,beta)"},
        {"100,100,1,0.05,15,-3,0.5,call\n100,1x0,1,0.05,15,-3,0.5,call\n", "line 3: K: not a number: '1x0'"},
        {"100,100,1,0.05,15,-3,0.5,call\n100,100,,0.05,15,-3,0.5,call\n", "line 3: T: not a number: ''"},
        {"100,100,1,0.05,15,-3,0.5,straddle\n", "line 2: type: must be call or put; got 'straddle'"},
        {"100,100,1,0.05,2,-3,0.5,call\n",
         "line 2: alpha: must exceed |beta| = 3 for a normal inverse Gaussian law; got 2"},
        {"100,100,1,0.05,15,-3,-0.5,put\n", "line 2: delta: must be a finite number above 0; got -0.5"},
        {"-100,100,1,0.05,15,-3,0.5,call\n", "line 2: S: must be a finite number above 0; got -100"},
        {"100,100,0,0.05,15,-3,0.5,call\n", "line 2: T: must be a finite number above 0; got 0"},
        // A given limit must leave the price integral a range: a call's upper
        // above ln(K/S), a put's lower below it.
        {"S,K,T,r,alpha,beta,delta,type,upper,lower\n100,110,1,0.05,15,-3,0.5,call,0.05,\n",
         "line 2: upper: must lie above ln(K/S) = 0.095310179804324935"},
        {"S,K,T,r,alpha,beta,delta,type,upper,lower\n100,110,1,0.05,15,-3,0.5,put,,0.1\n",
         "line 2: lower: must lie below ln(K/S) = 0.095310179804324935"},
        {"S,K,T,r,alpha,beta,delta,mu\n100,100,1,0.05,15,-3,0.5,inf\n", "line 2: mu: must be a finite number"},
        {"100,100,1,0.05,15,-3,0.5\n", "line 2: expected 8 fields, found 7"},
        {"# only a comment\n", ""},
    };
    for (const auto& c : cases) {
        const std::string book = c.book[0] == 'S' ? c.book : c.book[0] == '#' ? c.book : header + c.book;
        const CliResult r = runCli("greeks -", book);
        // An empty message marks the comment-only case, which must be refused as an empty input
        // with no header.
        if (c.message[0] == '\0') {
            EXPECT_EQ(r.status, 2);
            EXPECT_EQ(firstLine(r.err), "lorvane: standard input is empty: expected a header line");
            continue;
        }
        EXPECT_EQ(r.status, 2) << c.book;
        EXPECT_EQ(r.out, "") << "nothing is written before the whole book is checked: " << c.book;
        // rfind(prefix, 0) == 0 is a prefix test, so a message may carry more after the expected
        // text, such as "; got ...".
        EXPECT_EQ(firstLine(r.err).rfind(std::string("lorvane: ") + c.message, 0), 0u) << r.err;
    }
    // An unreadable path is a usage-level failure (status 2), with the system's error text after
    // the path.
    const CliResult missing = runCli("greeks /nonexistent/book.csv");
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(firstLine(missing.err), "lorvane: cannot read /nonexistent/book.csv: No such file or directory");
    EXPECT_EQ(firstLine(runCli("greeks a b").err), "lorvane: greeks takes one file name (or -), got 2");
}

// The Black-Scholes price, written out from the textbook formula with
// erfc (an independent route from the library's normalised form).
double blackScholes(bool call, double S, double K, double T, double r, double q, double sigma) {
    // s = σ√T. For S = K = 100, T = 1, r = 0.05, q = 0, σ = 0.2: s = 0.2, d1 = 0.05/0.2 + 0.1 =
    // 0.35, d2 = 0.15, and the call is about 10.4506. That is the price used by the iv tests
    // below.
    const double s = sigma * std::sqrt(T);
    const double d1 = (std::log(S / K) + (r - q) * T) / s + 0.5 * s, d2 = d1 - s;
    // N(x) = ½·erfc(−x/√2) is the standard normal distribution function. Going through erfc keeps
    // the lower tail accurate where 1 − something would cancel.
    const auto N = [](double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); };
    return call ? S * std::exp(-q * T) * N(d1) - K * std::exp(-r * T) * N(d2)
                : K * std::exp(-r * T) * N(-d2) - S * std::exp(-q * T) * N(-d1);
}

TEST(CliImpliedVol, RecoversTheVolatilityOfEachPrice) {
    const struct {
        bool call;
        double S, K, T, r, q, sigma;
    } cases[] = {
        {true, 100, 100, 1, 0.05, 0, 0.2},       {false, 100, 100, 1, 0.05, 0, 0.2},
        {true, 100, 130, 0.25, 0.02, 0.01, 0.45}, {false, 100, 80, 0.25, 0.02, 0.01, 0.45},
        {true, 4500, 4200, 2, 0.03, 0.015, 0.18}, {false, 50, 55, 1 / 52.0, 0.0, 0.0, 0.9},
    };
    std::string book = "price,S,K,T,r,q,type\n";
    for (const auto& c : cases) {
        std::string row;
        // row += separator returns row itself, so appendNumber writes each value after a comma,
        // with no comma before the first. The type is appended as text afterwards.
        for (double v : {blackScholes(c.call, c.S, c.K, c.T, c.r, c.q, c.sigma), c.S, c.K, c.T, c.r, c.q})
            lorvane::csv::appendNumber(row += row.empty() ? "" : ",", v);
        book += row + (c.call ? ",call\n" : ",put\n");
    }
    const CliResult r = runCli("iv -", book);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const auto out = lines(r.out);
    // One header plus one row per case; std::size gives the element count of the local array.
    ASSERT_EQ(out.size(), 1 + std::size(cases));
    // The implied volatility is appended as the last column, named iv.
    EXPECT_EQ(out[0].back(), "iv");
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_NEAR(number(out[i + 1].back()), cases[i].sigma, 1e-12 * cases[i].sigma) << "row " << i;
}

TEST(CliImpliedVol, NamesEachPriceOutsideTheBoundsAndWritesTheRest) {
    const std::string book =
        "price,S,K,T,r,type\n"
        "10.450583572185565,100,100,1,0.05,call\n"
        "0.5,100,50,1,0.05,call\n"          // below S - K e^(-rT)
        "100,100,100,1,0.05,call\n"         // at the spot
        "96,100,100,1,0.05,put\n"           // above K e^(-rT)
        "-1,100,100,1,0.05,put\n";          // below 0
    const CliResult r = runCli("iv -", book);
    // Status 1 means every row was written but some prices fell outside their bounds; compare
    // status 2 below, where nothing is written.
    EXPECT_EQ(r.status, 1);
    const auto out = lines(r.out);
    ASSERT_EQ(out.size(), 6u) << "every row is written";
    EXPECT_NEAR(number(out[1].back()), 0.2, 1e-14);
    for (size_t i = 2; i < 6; ++i) EXPECT_EQ(out[i].back(), "nan") << "row " << i;
    // The bounds worked out with r = 0.05, T = 1, q = 0. For the call, the lower bound is 100 −
    // 50·e^(−0.05) ≈ 52.4385 and the upper bound is S = 100. For the put, the upper bound is
    // 100·e^(−0.05) ≈ 95.1229 and the lower bound is max(K e^(−rT) − S, 0) = 0.
    EXPECT_EQ(r.err,
              "lorvane: line 3: call price 0.5 is below its intrinsic value 52.438528774964297 (S e^(-qT) - K "
              "e^(-rT))\n"
              "lorvane: line 4: call price 100 is at or above its upper bound 100 (S e^(-qT))\n"
              "lorvane: line 5: put price 96 is at or above its upper bound 95.122942450071406 (K e^(-rT))\n"
              "lorvane: line 6: put price -1 is below its intrinsic value 0 (K e^(-rT) - S e^(-qT))\n"
              "lorvane: 4 of 5 prices lie outside the no-arbitrage bounds: their iv is nan\n");
    // A NaN price is a malformed field rather than an out-of-bounds one, so the whole run stops
    // before writing anything.
    const CliResult malformed = runCli("iv -", "price,S,K,T,r\n1,100,100,1,0.05\nnan,100,100,1,0.05\n");
    EXPECT_EQ(malformed.status, 2);
    EXPECT_EQ(malformed.out, "");
    EXPECT_EQ(firstLine(malformed.err), "lorvane: line 3: price: must be a finite number; got nan");
}

TEST(CliCalibrate, GivesBackTheLawTheQuotesWereMadeWith) {
    const CliResult r = runCli("calibrate '" + dataDir + "chain.csv' --spot 100 --rate 0.03 --dividend 0.01");
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream in(r.out);
    std::string name, value;
    // rmse starts at 1 and the law parameters at 0, so a missing output line fails its check
    // instead of passing silently.
    double alpha = 0, beta = 0, delta = 0, rmse = 1;
    while (in >> name >> value) {
        if (name == "alpha") alpha = number(value);
        if (name == "beta") beta = number(value);
        if (name == "delta") delta = number(value);
        if (name == "rmse") rmse = number(value);
        // Each output line is read as a name and a value; the rest of the line, such as a note, is
        // skipped.
        in.ignore(1000, '\n');
    }
    EXPECT_NEAR(alpha, 12.0, 1e-6 * 12);
    EXPECT_NEAR(beta, -4.0, 1e-6 * 4);
    EXPECT_NEAR(delta, 0.6, 1e-6 * 0.6);
    EXPECT_LT(rmse, 1e-9);
    EXPECT_NE(r.out.find("(converged)"), std::string::npos);
    EXPECT_NE(r.out.find("\nline,T,K,type,quote,residual\n3,0.1,70.14,put,0.4388124293072899,"), std::string::npos);
}

TEST(CliCalibrate, RefusesBadChainsNamingTheQuote) {
    const struct {
        const char* args;
        const char* chain;
        int status;
        // Status 2 is a usage or input refusal. Status 1 in the last case is a chain that reads
        // well but cannot be fitted.
        const char* message;
    } cases[] = {
        {"--spot 100", "T,K,vol\n1,100,0.2\n", 2, "calibrate: --rate: is required (calibrate CHAIN --spot S --rate R)"},
        {"--spot -1 --rate 0", "T,K,vol\n1,100,0.2\n", 2, "calibrate: --spot: must be a finite number above 0; got -1"},
        {"--spot 100 --rate 0 --target iv", "T,K,vol\n1,100,0.2\n", 2, "calibrate: --target: must be vol or price; got 'iv'"},
        {"--spot 100 --rate 0", "T,K,bid\n1,100,0.2\n", 2, "standard input has neither a column vol nor a column price"},
        {"--spot 100 --rate 0", "T,K,vol,price\n1,100,0.2,\n1,110,,\n", 2,
         "line 3: the quote has neither a vol nor a price"},
        {"--spot 100 --rate 0", "T,K,vol\n1,100,-0.2\n", 2, "line 2: vol: must be a finite number above 0; got -0.2"},
        {"--spot 100 --rate 0", "T,K,vol,weight\n1,100,0.2,-1\n", 2, "line 2: weight: must be a finite number not below 0; got -1"},
        {"--spot 100 --rate 0", "T,K,type,vol\n1,100,call,0.2\n1,100,strangle,0.2\n", 2,
         "line 3: type: must be call or put; got 'strangle'"},
        // A call quoted above the spot: no volatility, no fit.
        {"--spot 100 --rate 0.03", "T,K,type,price\n1,90,call,14\n1,100,call,8.5\n1,110,call,101\n1,120,call,2\n",
         1, "line 4: "},
    };
    for (const auto& c : cases) {
        // The chain comes on standard input ("-"), with the options after it.
        const CliResult r = runCli(std::string("calibrate - ") + c.args, c.chain);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << c.chain << r.err;
        EXPECT_EQ(r.out, "") << c.chain;
        EXPECT_EQ(firstLine(r.err).rfind(std::string("lorvane: ") + c.message, 0), 0u) << r.err;
    }
}

TEST(CliPrice, PricesPutsAndDividendYieldsWithTheCompanion) {
    // The same call priced through a book with no q or type columns. Its price is the reference
    // for the q = 0 row below.
    const std::string plain = runCli("price -", "S,K,T,r,alpha,beta,delta\n100,110,0.5,0.05,15,-3,0.5\n").out;
    const std::string book =
        "S,K,T,r,q,type,alpha,beta,delta,mu,upper\n"
        "100,110,0.5,0.05,0,call,15,-3,0.5,,\n"
        "100,110,0.5,0.05,0.02,call,15,-3,0.5,,\n"
        "100,110,0.5,0.05,0.02,put,15,-3,0.5,,\n"
        "100,110,0.5,0.05,0.02,p,15,-3,0.5,0.1,\n";
    const CliResult r = runCli("price --threads 2 -", book);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto out = lines(r.out);
    ASSERT_EQ(out.size(), 5u);
    // Missing lower and price columns are appended. An existing mu or upper column is filled in
    // place.
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "S,K,T,r,q,type,alpha,beta,delta,mu,upper,lower,price");
    // With no dividend yield the call is the module's, to the bit.
    EXPECT_EQ(out[1].back(), lines(plain)[1].back());
    const double nan = std::nan("");
    const double call = lorvane::nig_call(100, 110, 0.5, 0.05, 0.02, 15, -3, 0.5, nan, nan);
    const double put = lorvane::nig_put(100, 110, 0.5, 0.05, 0.02, 15, -3, 0.5, nan, nan);
    EXPECT_EQ(number(out[2].back()), call);
    EXPECT_EQ(number(out[3].back()), put);
    EXPECT_EQ(number(out[4].back()), lorvane::nig_put(100, 110, 0.5, 0.05, 0.02, 15, -3, 0.5, 0.1, nan));
    // Column 9 is mu. It matches martingale_mu with 0.03 = r − q = 0.05 − 0.02, so the dividend
    // yield enters through the drift.
    EXPECT_EQ(number(out[2][9]), lorvane::martingale_mu(0.03, 15, -3, 0.5)) << "the drift for r - q";
    EXPECT_EQ(out[3][10], "") << "a put has no upper limit";
    // A put's lower limit comes from safe_lower, using the mu written on that same row and T =
    // 0.5.
    EXPECT_EQ(number(out[3][11]), lorvane::safe_lower(15, -3, 0.5, number(out[3][9]), 0.5));
    // Call - put = S e^(-qT) - K e^(-rT) within the tail mass cut at each end.
    const double forward = 100 * std::exp(-0.02 * 0.5) - 110 * std::exp(-0.05 * 0.5);
    // Each price may lose up to the tail mass times K at its cut end, giving a factor of 2 for
    // call and put, plus a tiny relative rounding allowance.
    EXPECT_NEAR(call - put, forward, 2 * LORVANE_OPTIONS_TAIL_MASS * 110 + 1e-12 * 110);

    const struct {
        const char* book;
        const char* message;
    } bad[] = {
        {"S,K,T,r,type,alpha,beta,delta\n100,110,0.5,0.05,call,15,-3,0.5\n100,110,0.5,0.05,straddle,15,-3,0.5\n",
         "lorvane: line 3: type: must be call or put; got 'straddle'"},
        {"S,K,T,r,q,alpha,beta,delta\n100,110,0.5,0.05,2%,15,-3,0.5\n", "lorvane: line 2: q: not a number: '2%'"},
        {"S,K,T,r,type,lower,alpha,beta,delta\n100,110,0.5,0.05,put,low,15,-3,0.5\n",
         "lorvane: line 2: lower: not a number: 'low'"},
    };
    for (const auto& c : bad) {
        const CliResult e = runCli("price -", c.book);
        EXPECT_EQ(e.status, 2) << c.book;
        EXPECT_EQ(e.out, "");
        // Unlike the prefix tests above, these messages must match the whole first line of stderr.
        EXPECT_EQ(firstLine(e.err), c.message);
    }
}

// The book pricer's row checks hold for books of puts and dividend yields:
// each refused row stops the run, or with --skip-invalid is written with an
// empty price and its reason; an expired put is worth max(K - S, 0).
TEST(CliPrice, ChecksRowsOfPutsAndDividendYields) {
    const std::string header = "S,K,T,r,q,type,alpha,beta,delta,lower\n";
    const struct {
        const char* row;
        const char* reason;
    } impossible[] = {
        {"100,110,0.5,0.05,0.02,put,15,-3,0.5,0.2", "lower: must lie below ln(K/S) = 0.095310179804324935; got 0.2"},
        {"100,110,0.5,0.05,0.02,put,15,-3,0.5,inf", "lower: must be a finite number; got inf"},
        {"100,110,0.5,0.05,inf,call,15,-3,0.5,", "q: must be a finite number; got inf"},
        {"100,110,0.5,0.05,0.02,straddle,15,-3,0.5,", "type: must be call or put; got 'straddle'"},
        {"100,110,0.5,0.05,0.02,put,15,14.5,0.5,", "alpha: must exceed |beta + 1| = 15.5"},
        {"100,110,-1,0.05,0.02,put,15,-3,0.5,", "T: must be a finite number not below 0; got -1"},
    };
    for (const auto& c : impossible) {
        const std::string book = header + "100,110,0.5,0.05,0.02,put,15,-3,0.5,\n" + c.row + "\n";
        // Without --skip-invalid, a single impossible row fails the run with status 2 and empty
        // stdout.
        const CliResult stop = runCli("price -", book);
        EXPECT_EQ(stop.status, 2) << c.row;
        EXPECT_EQ(stop.out, "") << "nothing is written before the whole book is checked";
        EXPECT_EQ(firstLine(stop.err).rfind(std::string("lorvane: line 3: ") + c.reason, 0), 0u) << stop.err;

        const CliResult skip = runCli("price --skip-invalid -", book);
        ASSERT_EQ(skip.status, 0) << skip.err;
        const auto out = lines(skip.out);
        ASSERT_EQ(out.size(), 3u);
        EXPECT_EQ(out[0].back(), "reason");
        // With --skip-invalid, the last field is the reason and the one before it is the price.
        // The valid row is priced, and the refused row has an empty price.
        EXPECT_NE(out[1][out[1].size() - 2], "") << "the valid put is priced";
        EXPECT_EQ(out[2][out[2].size() - 2], "") << c.row;
        EXPECT_NE(skip.out.find(c.reason), std::string::npos) << skip.out;
    }
    // With T = 0 the price is the payoff. The put gives 110 − 100 = 10 and the call gives 120 −
    // 110 = 10.
    const CliResult expired = runCli("price -", header + "100,110,0,0.05,0.02,put,15,-3,0.5,\n"
                                                         "120,110,0,0.05,0.02,call,15,-3,0.5,\n");
    ASSERT_EQ(expired.status, 0) << expired.err;
    const auto out = lines(expired.out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[1].back(), "10");
    EXPECT_EQ(out[2].back(), "10");
}

// -o writes the table to a file (whole, or not at all), and each command
// has its own --help.
TEST(CliCompanion, WritesToAFileAndHasItsOwnHelp) {
    // Removing any file left from an earlier run keeps the first comparison from passing on stale
    // content.
    const std::string path = ::testing::TempDir() + "lorvane_companion_out.csv";
    std::remove(path.c_str());
    const std::string book = "S,K,T,r,alpha,beta,delta\n100,110,0.5,0.05,15,-3,0.5\n";
    const CliResult toStdout = runCli("greeks -", book);
    ASSERT_EQ(toStdout.status, 0) << toStdout.err;
    const CliResult toFile = runCli("greeks -o '" + path + "' -", book);
    ASSERT_EQ(toFile.status, 0) << toFile.err;
    EXPECT_EQ(toFile.out, "");
    std::ifstream written(path);
    std::stringstream text;
    text << written.rdbuf();
    EXPECT_EQ(text.str(), toStdout.out);
    // A refused book leaves the earlier file as it was.
    EXPECT_EQ(runCli("greeks -o '" + path + "' -", "S,K,T,r,alpha,beta,delta\n-1,110,0.5,0.05,15,-3,0.5\n").status,
              2);
    std::ifstream kept(path);
    std::stringstream keptText;
    keptText << kept.rdbuf();
    EXPECT_EQ(keptText.str(), toStdout.out);

    // A successful run with -o replaces the file, here with the iv table.
    const CliResult iv = runCli("iv -o '" + path + "' -", "price,S,K,T,r\n10.450583572185565,100,100,1,0.05\n");
    ASSERT_EQ(iv.status, 0) << iv.err;
    std::ifstream ivFile(path);
    std::string header, row;
    std::getline(ivFile, header);
    std::getline(ivFile, row);
    EXPECT_EQ(header, "price,S,K,T,r,iv");
    EXPECT_EQ(row.rfind("10.450583572185565,100,100,1,0.05,", 0), 0u) << row;
    EXPECT_NEAR(number(row.substr(row.rfind(',') + 1)), 0.2, 1e-14);
    std::remove(path.c_str());

    // Each command's help goes to stdout with status 0 and starts with "usage: lorvane NAME ".
    for (const char* command : {"cdf", "sf", "ppf", "isf", "fit", "greeks", "iv", "calibrate"}) {
        const CliResult help = runCli(std::string(command) + " --help");
        EXPECT_EQ(help.status, 0) << command;
        EXPECT_EQ(help.out.rfind(std::string("usage: lorvane ") + command + " ", 0), 0u) << help.out;
    }
    // -o with no file name after it is refused as a usage error.
    EXPECT_EQ(runCli("greeks -o").status, 2);
}

TEST(CliFit, RefusesABadSampleNamingTheLine) {
    const struct {
        const char* args;
        const char* input;
        const char* message;
    } cases[] = {
        {"", "date,ret\n1,0.01\n", "standard input has 2 columns (date, ret): name one with --column"},
        {"--column close", "date,ret\n1,0.01\n", "standard input has no column close (its header: date,ret)"},
        {"", "ret\n0.01\n0.02x\n", "line 3: ret: not a number: '0.02x'"},
        {"", "ret\n0.01\ninf\n", "line 3: ret: must be a finite number; got inf"},
        {"--prices", "close\n100\n101\n0\n", "line 4: close: must be a finite number above 0; got 0"},
        {"--column 2", "date,ret\n1,0.01\n", "standard input has no column 2"},
    };
    for (const auto& c : cases) {
        const CliResult r = runCli(std::string("fit - ") + c.args, c.input);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(firstLine(r.err).rfind(std::string("lorvane: ") + c.message, 0), 0u) << r.err;
    }
}

TEST(CliDistribution, ValuesAreConsistent) {
    // The probe uses the same law as the checks, so a library without the function skips the test
    // instead of failing it.
    if (!companionHas("cdf 0 15 -3 0.5")) GTEST_SKIP() << "the companion library has no distribution functions yet";
    for (double x : {-0.5, 0.05, 0.4}) {
        const std::string law = " 15 -3 0.5 0.1";
        const double cdf = number(firstLine(runCli("cdf " + std::to_string(x) + law).out));
        const double sf = number(firstLine(runCli("sf " + std::to_string(x) + law).out));
        // cdf + sf must make 1 to within 1e-14, and ppf of the printed cdf must come back to x
        // within 1e-12.
        EXPECT_NEAR(cdf + sf, 1.0, 1e-14) << x;
        const double back = number(firstLine(runCli("ppf " + lorvane::csv::formatNumber(cdf) + law).out));
        EXPECT_NEAR(back, x, 1e-12) << x;
    }
    // Leaving mu off must print exactly what an explicit mu of 0 prints.
    EXPECT_EQ(runCli("cdf 0 15 -3 0.5").out, runCli("cdf 0 15 -3 0.5 0").out) << "mu is 0 when omitted";
}

TEST(CliFit, FitsTheLawOfASimulatedSeries) {
    // A short five-return sample is enough to show whether the fit command is exported.
    if (!companionHas("fit -", "ret\n0.01\n-0.02\n0.005\n0.03\n-0.01\n")) GTEST_SKIP() << "the companion library has no fit yet";
    const std::string file = "'" + dataDir + "returns.csv'";
    const CliResult r = runCli("fit " + file + " --column ret");
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream in(r.out);
    // Lines "NAME (padded to 16) VALUE [note]".
    std::map<std::string, double> value;
    for (std::string line; std::getline(in, line);) {
        double v;
        // Values start at column 17 after a 16-character name. std::min keeps substr from throwing
        // on a line shorter than that.
        std::istringstream rest(line.substr(std::min<size_t>(17, line.size())));
        std::string token;
        // Lines whose first token after the name is not a number, such as headings, are left out
        // of the map.
        if (rest >> token && lorvane::csv::parseNumber(token, v)) value[lorvane::csv::trim(line.substr(0, 16))] = v;
    }
    // 1 000 draws of NIG(60, -8, 0.012, 0.0021): the fit is within a few
    // standard errors of the law (loose bounds: a wrong fit is far off).
    EXPECT_NEAR(value["alpha"], 60, 30);
    EXPECT_NEAR(value["delta"], 0.012, 0.004);
    // Expected shortfall at 1% lies beyond the 1% value at risk, which lies beyond the 5% one.
    // Both orderings are checked.
    EXPECT_GT(value["ES 1%"], value["VaR 1%"]);
    EXPECT_GT(value["VaR 1%"], value["VaR 5%"]);
    // The sample line reports the count after the one empty field in the column is dropped.
    EXPECT_NE(r.out.find("sample           1000 log-returns (column ret; 1 empty field left out)"), std::string::npos)
        << r.out;
    const CliResult prices = runCli("fit " + file + " --column close --prices");
    EXPECT_EQ(prices.status, 0) << prices.err;
    // With --prices, 1001 prices give 1000 log-returns, one fewer than the number of prices.
    EXPECT_NE(prices.out.find("1000 log-returns of 1001 prices (column close)"), std::string::npos);
    // Five identical returns have no spread, so the fit fails with status 1 and writes no table.
    const CliResult equal = runCli("fit -", "ret\n0.01\n0.01\n0.01\n0.01\n0.01\n");
    EXPECT_EQ(equal.status, 1);
    EXPECT_EQ(equal.out, "");
    EXPECT_EQ(firstLine(equal.err).rfind("lorvane: cannot fit the law to the 5 log-returns (column ret): ", 0), 0u);
}

}  // namespace

#endif
