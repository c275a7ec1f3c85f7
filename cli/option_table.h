// The CSV layout of a book of European call options.
//
// The first non-blank line is the header. It names the columns S, K, T, r,
// alpha, beta and delta, and may name mu and upper; they may stand in any
// order, among any other columns, which are passed through unchanged. A
// column named price is replaced by the computed price. Every further
// non-blank line has as many fields as the header. Fields are separated by
// commas; a field in double quotes may contain commas ("" stands for one
// quote). Blanks around a field are ignored when it is read as a name or a
// number.
#pragma once

#include <array>
#include <string>
#include <vector>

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
};

// Parses a whole decimal (or hexadecimal, nan, inf) number with optional
// surrounding blanks; false if anything else is present.
bool parseNumber(const std::string& text, double& value);

// Splits a line into its fields, as written (quotes and blanks kept).
void splitFields(const std::string& line, std::vector<std::string>& fields);

// Reads the header line. On failure returns false and sets error to
// "line N: <what is wrong>".
bool readOptionHeader(const std::string& line, long lineNumber, OptionLayout& layout,
                      std::string& error);

// Reads the nine option values of a row split by splitFields (mu and upper
// left as they are when the book has no such column).
bool readOptionRow(const std::vector<std::string>& fields, long lineNumber,
                   const OptionLayout& layout, std::array<double, 9>& values, std::string& error);

// True for a line that holds nothing but blanks (skipped wherever it stands).
bool isBlankLine(const std::string& line);

}  // namespace lorvane::tools
