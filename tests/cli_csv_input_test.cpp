// SPDX-License-Identifier: BSD-3-Clause
// Every command that reads CSV reads it the same way: one table of inputs
// (a UTF-8 byte-order mark as spreadsheets write it, CRLF line endings,
// comment lines, header names in upper or lower case, all of these at once)
// over every such command, each answered as the plain file is; and line
// numbers in messages count every line of the file, comments and the line
// holding a byte-order mark included, in both passes of the book pricer.
#include <gtest/gtest.h>

#if defined(LORVANE_CLI_PATH)

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "cli_runner.h"

namespace {

using lorvane::test::CliResult;
using lorvane::test::runCli;
using lorvane::test::slurp;
using lorvane::test::tempPath;

const std::string dataDir = std::string(LORVANE_TEST_DATA_DIR) + "/cli/";
const std::string bom = "\xEF\xBB\xBF";

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

std::string lowerCase(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string upperCase(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// How a file is written: the byte-order mark, the line ending, what stands
// on the lines added before the header, after it and after the last row (a
// comment, or nothing: a blank line), and the case of the header.
struct Form {
    const char* name;
    bool byteOrderMark;
    const char* lineEnd;
    const char* added;  // nullptr: no lines added
    std::string (*headerCase)(std::string);
};

std::string asWritten(std::string s) { return s; }

// The file's lines in the given form. The header is the first line that is
// not a comment (the fixtures may start with one).
std::string write(const std::vector<std::string>& lines, const Form& form) {
    std::string text = form.byteOrderMark ? bom : "";
    bool headerSeen = false;
    const auto put = [&](const std::string& line) { text += line + form.lineEnd; };
    for (const std::string& line : lines) {
        const bool header = !headerSeen && line.rfind('#', 0) != 0;
        if (header && form.added) put(form.added);
        put(header ? form.headerCase(line) : line);
        if (header && form.added) put(form.added);
        headerSeen = headerSeen || header;
    }
    if (form.added) put(form.added);
    return text;
}

struct Command {
    std::string args;
    std::vector<std::string> lines;  // the plain file
    bool writesHeaderBack;           // the file's rows are written back under its header
};

std::vector<Command> commands() {
    const std::vector<std::string> book = {"id,S,K,T,r,alpha,beta,delta", "A,100,90,0.5,0.03,15,-3,0.5",
                                           "B,100,110,1,0.03,6,-1,0.6"};
    return {
        {"price -", book, true},
        {"greeks -", book, true},
        {"iv -", {"price,S,K,T,r", "10.450583572185565,100,100,1,0.05", "0.5,100,120,0.25,0.05"}, true},
        {"calibrate - --spot 100 --rate 0.03 --dividend 0.01", splitLines(slurp(dataDir + "chain.csv")), false},
        {"fit - --column ret", splitLines(slurp(dataDir + "returns.csv")), false},
    };
}

TEST(CliCsvInput, EveryCommandReadsEveryFormOfAFileAlike) {
    const Form plain = {"plain", false, "\n", nullptr, asWritten};
    const Form forms[] = {
        {"byte-order mark", true, "\n", nullptr, asWritten},
        {"CRLF", false, "\r\n", nullptr, asWritten},
        {"comment lines", false, "\n", "# a comment, with a comma", asWritten},
        {"header in upper case", false, "\n", nullptr, upperCase},
        {"header in lower case", false, "\n", nullptr, lowerCase},
        {"all at once", true, "\r\n", "#", upperCase},
    };
    for (const Command& command : commands()) {
        for (const Form& form : forms) {
            SCOPED_TRACE(command.args + ", " + form.name);
            // The same file with blank lines where the form has comments,
            // which every command has always skipped: the line numbers that
            // calibrate writes are the same.
            Form reference = plain;
            if (form.added) reference.added = "";
            const CliResult expected = runCli(command.args, write(command.lines, reference));
            ASSERT_EQ(expected.status, 0) << expected.err;
            const CliResult got = runCli(command.args, write(command.lines, form));
            ASSERT_EQ(got.status, 0) << got.err;
            EXPECT_EQ(got.err, expected.err);
            // A book written back keeps its byte-order mark and its header as
            // written; everything else is the plain file's output.
            std::string out = got.out;
            const bool marked = out.rfind(bom, 0) == 0;
            EXPECT_EQ(marked, form.byteOrderMark && command.writesHeaderBack);
            if (marked) out.erase(0, bom.size());
            EXPECT_EQ(lowerCase(out), lowerCase(expected.out));
            if (command.writesHeaderBack) {
                EXPECT_EQ(splitLines(out)[0].rfind(form.headerCase(command.lines[0]), 0), 0u);
            }
        }
    }
    // The plain file itself, against the blank-line reference above.
    for (const Command& command : commands()) {
        const Form blankLines = {"blank lines", false, "\n", "  ", asWritten};
        const CliResult a = runCli(command.args, write(command.lines, plain));
        const CliResult b = runCli(command.args, write(command.lines, blankLines));
        ASSERT_EQ(a.status, 0) << command.args << "\n" << a.err;
        EXPECT_EQ(b.status, 0) << command.args << "\n" << b.err;
        if (command.args.rfind("calibrate", 0) != 0) {
            EXPECT_EQ(a.out, b.out) << command.args;
        }
    }
}

// A field that is not a number, on the fourth line of a file that starts
// with a byte-order mark and a comment and has CRLF endings: every command
// names line 4; a row with more fields than the header, a column whose
// name is written twice, in two cases, and a directory given as the file
// are refused by every command.
TEST(CliCsvInput, EveryCommandNumbersTheLinesAlike) {
    const std::string head = bom + "# written by a spreadsheet\r\n";
    const struct {
        std::string args;
        std::string file;  // after the head
        std::string message;
    } cases[] = {
        {"price -", "S,K,T,r,alpha,beta,delta\r\n# a row follows\r\n100,1x0,0.5,0.05,15,-3,0.5\r\n",
         "lorvane: line 4: K: not a number: '1x0'"},
        {"greeks -", "S,K,T,r,alpha,beta,delta\r\n# a row follows\r\n100,1x0,0.5,0.05,15,-3,0.5\r\n",
         "lorvane: line 4: K: not a number: '1x0'"},
        {"iv -", "price,S,K,T,r\r\n# a row follows\r\n10,100,1x0,1,0.05\r\n", "lorvane: line 4: K: not a number: '1x0'"},
        {"calibrate - --spot 100 --rate 0", "T,K,vol\r\n# a row follows\r\n1,1x0,0.2\r\n",
         "lorvane: line 4: K: not a number: '1x0'"},
        {"fit - --column ret", "ret\r\n# a row follows\r\n0.0x1\r\n", "lorvane: line 4: ret: not a number: '0.0x1'"},
    };
    for (const auto& c : cases) {
        const CliResult r = runCli(c.args, head + c.file);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_EQ(splitLines(r.err).at(0), c.message) << c.args;
        EXPECT_EQ(r.out, "") << c.args;
    }
    // A row whose field count differs from the header's, refused by every
    // command with its line.
    const struct {
        std::string args, file;
    } ragged[] = {
        {"price -", "S,K,T,r,alpha,beta,delta\n# note\n100,90,0.5,0.03,15,-3,0.5,x\n"},
        {"greeks -", "S,K,T,r,alpha,beta,delta\n# note\n100,90,0.5,0.03,15,-3,0.5,x\n"},
        {"iv -", "price,S,K,T,r\n# note\n10,100,100,1,0.05,x\n"},
        {"calibrate - --spot 100 --rate 0", "T,K,vol\n# note\n1,100,0.2,x\n"},
        {"fit - --column close", "date,close\n# note\n2024-01-02,1,000.5\n"},
        {"fit -", "# bare numbers\n0.01\n0.02,0.03\n"},
    };
    for (const auto& c : ragged) {
        const CliResult r = runCli(c.args, c.file);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_EQ(r.err.rfind("lorvane: line 3: expected ", 0), 0u) << c.args << "\n" << r.err;
    }
    const struct {
        std::string args, file;
    } twice[] = {
        {"price -", "S,K,T,r,alpha,beta,delta,k\n"},
        {"greeks -", "S,K,T,r,alpha,beta,delta,k\n"},
        {"iv -", "price,S,K,T,r,k\n"},
        {"calibrate - --spot 100 --rate 0", "T,K,vol,k\n"},
        {"fit - --column ret", "ret,RET\n"},
    };
    for (const auto& c : twice) {
        const std::string row = std::string("1") + std::string(std::count(c.file.begin(), c.file.end(), ','), ',') + "\n";
        const CliResult r = runCli(c.args, c.file + row);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_NE(r.err.find("appears twice in the header"), std::string::npos) << c.args << "\n" << r.err;
        // A directory where the file should be cannot be read, and every
        // command says so (not that the file lacks a header).
        const std::string directory = ::testing::TempDir();
        std::string args = c.args;
        args.replace(args.find(" -"), 2, " '" + directory + "'");
        const CliResult d = runCli(args);
        EXPECT_EQ(d.status, 2) << args;
        EXPECT_EQ(d.err.rfind("lorvane: cannot read " + directory + ": ", 0), 0u) << args << "\n" << d.err;
    }
}

// The book pricer reads a book twice (a check, then the pricing; from a copy
// when the book comes through a pipe): the second pass numbers lines as the
// first, comment lines included, so a row priced nan is named by its line.
TEST(CliCsvInput, BookPricerNumbersLinesAlikeInBothPasses) {
    const std::string book = bom + "# a book\r\nS,K,T,r,alpha,beta,delta\r\n\r\n# the next row has no price\r\n" +
                             "100,100,1,0.05,1e300,-3,0.5\r\n";
    const std::string message = "lorvane: line 5: upper: no value (nan) worked out for this law and horizon";
    const CliResult file = runCli("price -", book);
    EXPECT_EQ(file.status, 1);
    EXPECT_EQ(splitLines(file.err).at(0), message) << file.err;

    const std::string in = tempPath("piped_in"), out = tempPath("piped_out"), err = tempPath("piped_err");
    std::FILE* f = std::fopen(in.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(book.data(), 1, book.size(), f);
    std::fclose(f);
    const std::string command = "cat '" + in + "' | '" LORVANE_CLI_PATH "' price - >'" + out + "' 2>'" + err + "'";
    const int raw = std::system(command.c_str());
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 1);
    EXPECT_EQ(slurp(out), file.out);
    EXPECT_EQ(splitLines(slurp(err)).at(0), message);
    for (const std::string& p : {in, out, err}) std::remove(p.c_str());
}

}  // namespace

#endif  // LORVANE_CLI_PATH
