// SPDX-License-Identifier: BSD-3-Clause
// The book pricer's refusal of impossible rows, the rows it accepts beyond
// the plain layout (expired options, empty mu and upper cells, a byte-order
// mark, header names in any case), its output file and the tool's
// --version and per-command --help.
#include <gtest/gtest.h>

#if defined(LORVANE_CLI_PATH)

#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cli/csv.h"
#include "cli_runner.h"
#include "lorvane.h"
#include "lorvane_inputs.h"

namespace {

using lorvane::csv::formatNumber;
using lorvane::test::CliResult;
using lorvane::test::runCli;
using lorvane::test::slurp;

// Nine columns in the order of goodRow's cells, so a book of header plus goodRow gives mu and
// upper and leaves only the price to work out.
const std::string header = "S,K,T,r,alpha,beta,delta,mu,upper\n";
// A valid row: alpha 15 exceeds both |beta| = 5 and |beta + 1| = 4, delta is positive, and upper 5
// lies above ln(K/S) = ln(1) = 0.
const std::string goodRow = "100,100,1,0.03,15,-5,0.5,0.2,5";
// rowWith finds a cell by its index in this array, so the order here must match goodRow's cells
// one for one.
const char* const columns[] = {"S", "K", "T", "r", "alpha", "beta", "delta", "mu", "upper"};

// The good row with some cells replaced, by column name.
std::string rowWith(std::initializer_list<std::pair<const char*, const char*>> changes) {
    // goodRow has no quoted cells, so splitting it gives exactly the nine cells named in columns.
    std::vector<std::string> cells = lorvane::csv::splitFields(goodRow);
    // Each change replaces the cell of the matching column; a name not in columns changes nothing.
    for (const auto& [name, value] : changes)
        for (size_t c = 0; c < cells.size(); ++c)
            if (std::string(columns[c]) == name) cells[c] = value;
    // The cells are joined back with plain commas and no quoting, so a value holding a comma would
    // become two cells.
    std::string row;
    for (const auto& cell : cells) row += (row.empty() ? "" : ",") + cell;
    return row;
}

// getline drops each '\n' and gives no empty last line after a final newline, so a book of a
// header and three rows gives four lines.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

TEST(CliBookRows, ImpossibleRowsStopTheRunOrAreSkipped) {
    // The upper cell carries ln(1.2) as formatNumber writes it, while the expected reason prints
    // the bound with formatNumber and the value read back with formatShortest; the case needs the
    // cell to read back as the same double so that upper equals ln(K/S) exactly.
    const std::string lnOf1_2 = formatNumber(std::log(120.0 / 100.0));
    const struct {
        std::string row;
        std::string reason;
    } cases[] = {
        {rowWith({{"S", "0"}}), "S: must be a finite number above 0; got 0"},
        {rowWith({{"S", "-100"}}), "S: must be a finite number above 0; got -100"},
        {rowWith({{"S", "inf"}}), "S: must be a finite number above 0; got inf"},
        {rowWith({{"K", "nan"}}), "K: must be a finite number above 0; got nan"},
        {rowWith({{"K", "-0"}}), "K: must be a finite number above 0; got -0"},
        {rowWith({{"T", "-0.5"}}), "T: must be a finite number not below 0; got -0.5"},
        {rowWith({{"T", "inf"}}), "T: must be a finite number not below 0; got inf"},
        {rowWith({{"r", "nan"}}), "r: must be a finite number; got nan"},
        {rowWith({{"alpha", "inf"}}), "alpha: must be a finite number; got inf"},
        {rowWith({{"beta", "-inf"}}), "beta: must be a finite number; got -inf"},
        {rowWith({{"delta", "0"}}), "delta: must be a finite number above 0; got 0"},
        {rowWith({{"delta", "-0.5"}}), "delta: must be a finite number above 0; got -0.5"},
        // alpha = |beta|, and alpha below |beta|: no such law.
        {rowWith({{"alpha", "5"}}), "alpha: must exceed |beta| = 5 for a normal inverse Gaussian law; got 5"},
        {rowWith({{"alpha", "3"}}), "alpha: must exceed |beta| = 5 for a normal inverse Gaussian law; got 3"},
        // alpha = |beta + 1|: the law exists but e^X has no mean.
        {rowWith({{"beta", "14"}}), "alpha: must exceed |beta + 1| = 15 for the underlying to have a finite mean; got 15"},
        {rowWith({{"mu", "nan"}}), "mu: must be a finite number; got nan"},
        // upper at and below ln(K/S) = ln(1.2).
        {rowWith({{"K", "120"}, {"upper", lnOf1_2.c_str()}}),
         "upper: must lie above ln(K/S) = " + lnOf1_2 + "; got " + lorvane::csv::formatShortest(std::log(120.0 / 100.0)) +
             " (the price integral would be empty or reversed)"},
        {rowWith({{"upper", "-1"}}),
         "upper: must lie above ln(K/S) = 0; got -1 (the price integral would be empty or reversed)"},
        {rowWith({{"upper", "inf"}}), "upper: must be a finite number; got inf"},
        {rowWith({{"K", "abc"}}), "K: not a number: 'abc'"},
        {rowWith({{"T", ""}}), "T: not a number: ''"},
    };
    for (const auto& c : cases) {
        const std::string book = header + goodRow + "\n" + c.row + "\n" + goodRow + "\n";
        for (const char* threads : {"1", "2"}) {
            const CliResult stopped = runCli(std::string("price --threads ") + threads + " -", book);
            EXPECT_EQ(stopped.status, 2) << c.row;
            EXPECT_EQ(stopped.out, "") << c.row;
            EXPECT_EQ(stopped.err, "lorvane: line 3: " + c.reason + "\n") << c.row;
        }
        // With --skip-invalid the same book succeeds and keeps every row in place, with the reason
        // written in a new column.
        const CliResult skipped = runCli("price --skip-invalid -", book);
        EXPECT_EQ(skipped.status, 0) << c.row;
        EXPECT_EQ(skipped.err, "lorvane: skipped 1 impossible row (see the reason column)\n");
        const std::vector<std::string> out = lines(skipped.out);
        // One header line and three rows.
        ASSERT_EQ(out.size(), 4u) << skipped.out;
        EXPECT_EQ(out[0], "S,K,T,r,alpha,beta,delta,mu,upper,price,reason");
        // The expected price comes from calling the library with goodRow's own numbers, so the
        // tool's cell must match it as formatNumber writes it.
        const std::string price = formatNumber(NIG_Call_BS_style(100, 100, 1, 0.03, 15, -5, 0.5, 0.2, 5));
        EXPECT_EQ(out[1], goodRow + "," + price + ",");
        // The skipped row keeps its cells as given, then an empty price cell, then the reason.
        EXPECT_EQ(out[2], c.row + ",," + c.reason);
        // The good row after the skipped one is priced just like the one before it.
        EXPECT_EQ(out[3], out[1]);
    }
}

// Without mu and upper columns the worked-out cells of a skipped row stay
// empty; a reason with a comma or quote is quoted; a reason column present is
// filled in place; the count is plural.
TEST(CliBookRows, SkippedRowsKeepTheirLayout) {
    // The book has its own reason column and no mu or upper; row b has delta -1 and row c has the
    // quoted K "1,5", so two of the three rows are skipped.
    const std::string book =
        "id,S,K,T,r,alpha,beta,delta,reason\n"
        "a,100,100,1,0.03,15,-5,0.5,old\n"
        "b,100,100,1,0.03,15,-5,-1,old\n"
        "c,100,\"1,5\",1,0.03,15,-5,0.5,old\n";
    const CliResult r = runCli("price --skip-invalid -", book);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "lorvane: skipped 2 impossible rows (see the reason column)\n");
    const std::vector<std::string> out = lines(r.out);
    ASSERT_EQ(out.size(), 4u);
    // mu, upper and price are added after the given columns, and the reason column stays where it
    // was.
    EXPECT_EQ(out[0], "id,S,K,T,r,alpha,beta,delta,reason,mu,upper,price");
    // mu and upper are worked out as the tool would for T = 1, and the price uses them.
    const double mu = lorvane::martingale_mu(0.03, 15, -5, 0.5), upper = lorvane::safe_upper(15, -5, 0.5, mu, 1);
    EXPECT_EQ(out[1], "a,100,100,1,0.03,15,-5,0.5,," + formatNumber(mu) + "," + formatNumber(upper) + "," +
                          formatNumber(NIG_Call_BS_style(100, 100, 1, 0.03, 15, -5, 0.5, mu, upper)));
    // In a skipped row, "old" is replaced by the reason, and the added mu, upper and price cells
    // stay empty.
    EXPECT_EQ(out[2], "b,100,100,1,0.03,15,-5,-1,delta: must be a finite number above 0; got -1,,,");
    // The reason holds a comma and quotes, so it is written quoted, and K keeps its quoting too.
    EXPECT_EQ(out[3], "c,100,\"1,5\",1,0.03,15,-5,0.5,\"K: not a number: '1,5'\",,,");
    // Without --skip-invalid a reason column is passed through like any other.
    const CliResult plain = runCli("price -", "id,S,K,T,r,alpha,beta,delta,reason\na,100,100,1,0.03,15,-5,0.5,old\n");
    ASSERT_EQ(plain.status, 0) << plain.err;
    // rfind(prefix, 0) == 0 tests that the line starts with the prefix, so the old reason is
    // passed through untouched and the priced cells follow it.
    EXPECT_EQ(lines(plain.out)[1].rfind("a,100,100,1,0.03,15,-5,0.5,old,", 0), 0u) << plain.out;
}

// At T = 0 the law is a point mass and the call is worth max(S - K, 0),
// exactly; no upper limit is worked out for it.
TEST(CliBookRows, ExpiredOptionsArePricedAtTheirIntrinsicValue) {
    // T = 0 and T = -0 both pass the check "not below 0"; the last row has a strike that reads as
    // the same double as 0.03.
    const CliResult r = runCli("price -",
                               "S,K,T,r,alpha,beta,delta\n"
                               "100,90,0,0.03,15,-5,0.5\n"
                               "100,110,0,0.03,15,-5,0.5\n"
                               "100,100,-0,0.03,15,-5,0.5\n"
                               "0.1,0.030000000000000001,0,0.03,15,-5,0.5\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> out = lines(r.out);
    ASSERT_EQ(out.size(), 5u);
    const std::string mu = formatNumber(lorvane::martingale_mu(0.03, 15, -5, 0.5));
    // mu is still worked out and written, the upper cell stays empty, and the price is 100 - 90 =
    // 10.
    EXPECT_EQ(out[1], "100,90,0,0.03,15,-5,0.5," + mu + ",,10");
    EXPECT_EQ(out[2], "100,110,0,0.03,15,-5,0.5," + mu + ",,0");
    // -0 is kept as written in the T cell, and an at-the-money call expires worth 0.
    EXPECT_EQ(out[3], "100,100,-0,0.03,15,-5,0.5," + mu + ",,0");
    // The intrinsic value 0.1 - 0.03 is computed in doubles, so the tool must compute S - K the
    // same way to match to the last bit.
    EXPECT_EQ(out[4], "0.1,0.030000000000000001,0,0.03,15,-5,0.5," + mu + ",," + formatNumber(0.1 - 0.03));
    // A given upper is still checked against ln(K/S).
    const CliResult given = runCli("price -", header + "100,90,0,0.03,15,-5,0.5,0.2,5\n");
    ASSERT_EQ(given.status, 0) << given.err;
    EXPECT_EQ(lines(given.out)[1], "100,90,0,0.03,15,-5,0.5,0.2,5,10");
}

// A byte-order mark and header names in any case read as the plain book;
// the output keeps the header as given.
TEST(CliBookRows, ByteOrderMarkAndHeaderCase) {
    // These two rows, priced under the plain header, give the reference output for every header
    // variant below.
    const std::string rows = "100,90,0.25,0.03,15,-5,0.5,0.2,5\n120,100,2,0.01,6,-1,0.6,0.1,4\n";
    const CliResult plain = runCli("price -", header + rows);
    ASSERT_EQ(plain.status, 0) << plain.err;
    const std::vector<std::string> expected = lines(plain.out);
    // The UTF-8 byte-order mark.
    const std::string bom = "\xEF\xBB\xBF";
    const struct {
        std::string head, written;
    } cases[] = {
        {bom + header, bom + "S,K,T,r,alpha,beta,delta,mu,upper,price"},
        {"s,k,t,R,ALPHA,Beta,DELTA,Mu,uPPER\n", "s,k,t,R,ALPHA,Beta,DELTA,Mu,uPPER,price"},
        {bom + "\n s , K ,t,r,alpha,beta,delta,mu,upper\n", bom + " s , K ,t,r,alpha,beta,delta,mu,upper,price"},
    };
    for (const auto& c : cases) {
        const CliResult r = runCli("price -", c.head + rows);
        ASSERT_EQ(r.status, 0) << c.head << r.err;
        const std::vector<std::string> out = lines(r.out);
        ASSERT_EQ(out.size(), expected.size()) << c.head;
        EXPECT_EQ(out[0], c.written);
        // Whatever the header looks like, each priced row must match the reference exactly.
        for (size_t i = 1; i < out.size(); ++i) EXPECT_EQ(out[i], expected[i]) << c.head;
    }
    // A name given twice in different cases is still given twice.
    const CliResult twice = runCli("price -", "S,K,T,r,alpha,beta,delta,k\n");
    EXPECT_EQ(twice.status, 2);
    EXPECT_EQ(twice.err, "lorvane: line 1: column K appears twice in the header\n");
}

// A book mixing rows with and without mu and upper: each empty cell is
// worked out for its own row and written in place.
TEST(CliBookRows, EmptyMuAndUpperCellsAreWorkedOutPerRow) {
    // Two threads price five rows that give mu or upper, both or neither; a cell of spaces counts
    // as empty, and a given price cell is written over.
    const CliResult r = runCli("price --threads 2 -",
                               "S,K,T,r,alpha,beta,delta,mu,upper,price\n"
                               "100,95,0.5,0.03,15,-5,0.5,0.2,5,\n"
                               "100,95,0.5,0.03,15,-5,0.5,,5,\n"
                               "100,95,0.5,0.03,15,-5,0.5,0.2,,\n"
                               "100,95,0.5,0.03,15,-5,0.5, , ,\n"
                               "100,105,2,0.01,6,-1,0.6,,,1\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> out = lines(r.out);
    ASSERT_EQ(out.size(), 6u);
    EXPECT_EQ(out[0], "S,K,T,r,alpha,beta,delta,mu,upper,price");
    for (size_t i = 1; i < out.size(); ++i) {
        // Reading every output cell back as a number checks that no cell was left empty.
        const std::vector<double> v = lorvane::csv::numbers(lorvane::csv::splitFields(out[i]));
        ASSERT_EQ(v.size(), 10u) << out[i];
        const double mu = lorvane::martingale_mu(v[3], v[4], v[5], v[6]);
        // Rows 1 and 3 gave mu = 0.2; in the others mu is worked out from r, alpha, beta and
        // delta.
        if (i == 1 || i == 3) EXPECT_EQ(v[7], 0.2) << out[i]; else EXPECT_EQ(v[7], mu) << out[i];
        if (i == 1 || i == 2) EXPECT_EQ(v[8], 5.0) << out[i];
        else EXPECT_EQ(v[8], lorvane::safe_upper(v[4], v[5], v[6], v[7], v[2])) << out[i];
        // The price is recomputed from the numbers as printed, so each printed mu and upper must
        // read back as the values the tool priced with.
        EXPECT_EQ(v[9], NIG_Call_BS_style(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8])) << out[i];
    }
}

// Each test gets a fresh folder, so the list of entries shows exactly what the tool left behind.
class OutputFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "lorvane_out_XXXXXX";
        // mkdtemp replaces the XXXXXX in the string's own buffer, so folder gets the name that was
        // actually made; a failure stops the test here.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        // Only the folder's top-level entries are removed before rmdir, which fails if anything
        // else is left in it.
        for (const auto& name : entries()) std::remove((folder + "/" + name).c_str());
        rmdir(folder.c_str());
    }
    // Lists the names in the folder other than "." and "..", in the order readdir gives them.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        if (DIR* d = opendir(folder.c_str())) {
            while (dirent* e = readdir(d))
                if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
            closedir(d);
        }
        return names;
    }
    std::string folder;
};

TEST_F(OutputFileTest, WrittenWholeOnSuccessAndNotAtAllOnFailure) {
    const std::string target = folder + "/priced.csv";
    const std::string book = header + goodRow + "\n";
    const CliResult toStdout = runCli("price -", book);
    ASSERT_EQ(toStdout.status, 0) << toStdout.err;

    // The output path is passed in single quotes, as the book name with spaces further down needs.
    const CliResult good = runCli("price -o '" + target + "' -", book);
    ASSERT_EQ(good.status, 0) << good.err;
    EXPECT_EQ(good.out, "");
    // The file holds exactly what the run to stdout printed, and with -o nothing goes to stdout.
    EXPECT_EQ(slurp(target), toStdout.out);
    // Only the target is left: no temporary file beside it.
    EXPECT_EQ(entries(), std::vector<std::string>{"priced.csv"});

    // A failed run (an impossible row, a malformed one, a missing input)
    // leaves the earlier file as it was and no temporary file beside it.
    for (const std::string& bad : {header + goodRow + "\n" + rowWith({{"T", "-1"}}) + "\n",
                                   header + goodRow + "\n1,2\n"}) {
        // Both an impossible row and a row of two cells stop the run with status 2 and leave the
        // earlier file byte for byte.
        const CliResult r = runCli("price -o '" + target + "' -", bad);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_EQ(slurp(target), toStdout.out);
        EXPECT_EQ(entries(), std::vector<std::string>{"priced.csv"});
    }
    const std::string fresh = folder + "/fresh.csv";
    // A book whose only row is impossible creates no fresh.csv.
    const CliResult r = runCli("price -o '" + fresh + "' -", header + rowWith({{"S", "0"}}) + "\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(entries(), std::vector<std::string>{"priced.csv"});
    // A missing input book also creates no output file.
    const CliResult missing = runCli("price -o '" + fresh + "' '" + folder + "/no such book.csv'");
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(entries(), std::vector<std::string>{"priced.csv"});
    // A folder that does not exist is reported.
    const CliResult nowhere = runCli("price -o '" + folder + "/no/such/folder.csv' -", book);
    EXPECT_EQ(nowhere.status, 2);
    // Only the start of the message is checked, since the system's reason after the colon varies.
    EXPECT_EQ(nowhere.err.rfind("lorvane: cannot write " + folder + "/no/such/folder.csv: ", 0), 0u) << nowhere.err;
}

TEST(CliBookRows, VersionAndPerCommandHelp) {
    const CliResult version = runCli("--version");
    EXPECT_EQ(version.status, 0);
    // The version line is three dotted numbers followed by one newline.
    EXPECT_TRUE(std::regex_match(version.out, std::regex("lorvane [0-9]+\\.[0-9]+\\.[0-9]+\n"))) << version.out;

    // --help wins wherever it appears, even after the options and the "-" input, and prints to
    // stdout only.
    for (const char* args : {"price --help", "price -h", "price --threads 2 - --help"}) {
        const CliResult help = runCli(args);
        EXPECT_EQ(help.status, 0) << args;
        EXPECT_EQ(help.err, "") << args;
        EXPECT_EQ(help.out.rfind("usage: lorvane price ", 0), 0u) << help.out;
        EXPECT_NE(help.out.find("--skip-invalid"), std::string::npos);
        EXPECT_NE(help.out.find("-o OUT.csv"), std::string::npos);
    }
    const CliResult function = runCli("NIG_Call_BS_style --help");
    EXPECT_EQ(function.status, 0);
    EXPECT_EQ(function.out.rfind("usage: lorvane NIG_Call_BS_style S K T R ALPHA BETA DELTA MU UPPER", 0), 0u)
        << function.out;
    const CliResult upper = runCli("safe_upper -h");
    EXPECT_EQ(upper.status, 0);
    // Square brackets mark TOL as optional.
    EXPECT_EQ(upper.out.rfind("usage: lorvane safe_upper ALPHA BETA DELTA MU T [TOL]", 0), 0u) << upper.out;
    EXPECT_NE(upper.out.find("of the horizon and tilted laws beyond it"), std::string::npos) << upper.out;

    // --skip is not taken as a prefix of --skip-invalid; only the first line of the error is
    // compared.
    const CliResult unknown = runCli("price --skip -");
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.err.substr(0, unknown.err.find('\n')), "lorvane: price has no option --skip");
}

}  // namespace

#endif
