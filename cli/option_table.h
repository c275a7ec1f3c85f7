// SPDX-License-Identifier: BSD-3-Clause
// The CSV layout of a book of European call options.
//
// Lines are read as every CSV input is (csv::LineRule: CRLF or LF endings,
// a UTF-8 byte-order mark skipped, blank and comment lines skipped); the
// first line holding fields is the header. It names the columns S, K, T, r,
// alpha, beta and delta, and may name mu and upper, in any case; they may
// stand in any order, among any other columns, which are passed through
// unchanged. A column named price is replaced by the computed price, one
// named reason by the reason a row was skipped. Every further line holding
// fields has as many fields as the header; fields are read as cli/csv.h reads them, and an empty mu or upper
// cell is worked out for its row.
//
// A book may also name q (dividend yield, 0 where absent), type (call or
// put; calls where absent) and lower (a put's lower limit): such a book is
// priced by the companion library, with mu the drift for r - q, and an empty
// lower cell of a put is worked out as upper is for a call.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "cli/cli_error.h"
#include "cli/csv.h"
#include "cli/row_validation.h"

namespace lorvane::tools {

inline constexpr std::array<const char*, 9> optionColumns = {"S",    "K",     "T",  "r",    "alpha",
                                                             "beta", "delta", "mu", "upper"};
inline constexpr int muColumn = 7;
inline constexpr int upperColumn = 8;

struct OptionLayout {
    size_t fieldCount = 0;
    // The field of each of optionColumns, or -1 for mu or upper when the book
    // does not give them and they are to be worked out.
    std::array<int, 9> field{};
    int priceField = -1;   // an existing price column, or -1
    int reasonField = -1;  // an existing reason column, or -1
    // The optional columns of puts and dividend yields, or -1.
    int qField = -1, typeField = -1, lowerField = -1;

    // A book with a q or type column is priced by the companion library.
    bool needsCompanion() const { return qField >= 0 || typeField >= 0; }
};

// The nine values of a row, and whether the row gives mu and upper (an
// empty cell, or no such column, leaves them to be worked out).
struct OptionRow {
    std::array<double, 9> values{};
    bool muGiven = false;
    bool upperGiven = false;
    // In a book with q, type or lower columns: the dividend yield, whether
    // the row is a put, and a put's lower limit when its cell gives one.
    double q = 0.0;
    bool put = false;
    double lower = 0.0;
    bool lowerGiven = false;
};

// Reads the header line. On failure returns false and sets error to
// "line N: <what is wrong>".
bool readOptionHeader(const std::string& line, long lineNumber, OptionLayout& layout, Error& error);

enum class RowStatus {
    valid,      // row holds an option that can be priced
    impossible, // a cell is not a number or the numbers describe no option: problem says which
    malformed,  // the row does not fit the header: error says so ("line N: ...")
};

// Reads and checks a row split by csv::splitFields.
RowStatus readOptionRow(const std::vector<std::string>& fields, long lineNumber, const OptionLayout& layout,
                        OptionRow& row, RowProblem& problem, Error& error);

// The message that stops a run on an impossible row: "line N: column: why".
Error rowError(long lineNumber, const RowProblem& problem);

}  // namespace lorvane::tools
