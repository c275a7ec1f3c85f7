// The CSV layout of a book of European call options.
//
// The first non-blank line is the header. It names the columns S, K, T, r,
// alpha, beta and delta, and may name mu and upper; they may stand in any
// order, among any other columns, which are passed through unchanged. A
// column named price is replaced by the computed price. Every further
// non-blank line has as many fields as the header; fields are read as
// cli/csv.h reads them.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "cli/cli_error.h"
#include "cli/csv.h"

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
    int priceField = -1;  // an existing price column, or -1
    // The optional columns of puts and dividend yields, or -1: q (0 where
    // absent), type (call or put; calls where absent) and lower (a put's
    // limit, worked out where absent).
    int qField = -1, typeField = -1, lowerField = -1;

    // A book with a q or type column is priced by the companion library.
    bool needsCompanion() const { return qField >= 0 || typeField >= 0; }
};

// What a row adds to the nine values when the book has those columns.
struct OptionExtras {
    double q = 0.0;
    int kind = 0;       // 0 call, 1 put
    double lower = 0.0; // given for a put, if the book has the column
};

// Reads the header line. On failure returns false and sets error to
// "line N: <what is wrong>".
bool readOptionHeader(const std::string& line, long lineNumber, OptionLayout& layout, Error& error);

// Reads the nine option values of a row split by csv::splitFields (mu and upper
// left as they are when the book has no such column).
bool readOptionRow(const std::vector<std::string>& fields, long lineNumber,
                   const OptionLayout& layout, std::array<double, 9>& values, Error& error);

// Reads q, type and lower of a row split by splitFields (the row's field
// count already checked by readOptionRow).
bool readOptionExtras(const std::vector<std::string>& fields, long lineNumber, const OptionLayout& layout,
                      OptionExtras& extras, Error& error);

}  // namespace lorvane::tools
