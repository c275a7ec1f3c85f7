// SPDX-License-Identifier: BSD-3-Clause
// Reading CSV text: one splitter and one number reader for the command-line
// tool, the tests and the benchmarks.
//
// Fields are separated by commas; a field in double quotes may contain
// commas ("" stands for one quote). Lines are read by one rule (LineRule):
// CRLF or LF endings, a UTF-8 byte-order mark skipped, blank and comment
// ('#') lines skipped. A field is kept as written (quotes and
// blanks) until it is read as a name or a number, which ignores the blanks
// around it.
#pragma once

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace lorvane::csv {

inline std::string trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

// True for a line that holds nothing but blanks.
inline bool isBlankLine(const std::string& line) {
    return line.find_first_not_of(" \t") == std::string::npos;
}

// Splits a line into its fields, as written; fields is reused.
inline void splitFields(const std::string& line, std::vector<std::string>& fields) {
    fields.clear();
    std::string current;
    bool quoted = false;
    for (char c : line) {
        if (c == '"') quoted = !quoted;
        if (c == ',' && !quoted) {
            fields.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    fields.push_back(current);
}

inline std::vector<std::string> splitFields(const std::string& line) {
    std::vector<std::string> fields;
    splitFields(line, fields);
    return fields;
}

// A field's text: blanks trimmed, and the quotes of a quoted field removed.
inline std::string fieldText(const std::string& field) {
    std::string t = trim(field);
    if (t.size() < 2 || t.front() != '"' || t.back() != '"') return t;
    std::string unquoted;
    for (size_t i = 1; i + 1 < t.size(); ++i) {
        unquoted += t[i];
        if (t[i] == '"' && t[i + 1] == '"') ++i;
    }
    return unquoted;
}

// Parses a whole decimal (or hexadecimal, nan, inf) number with optional
// surrounding blanks; false if anything else is present. Out-of-range
// values are not an error: they read as 0 or +-inf, as the arithmetic would
// make them.
inline bool parseNumber(const std::string& text, double& value) {
    const std::string t = trim(text);
    if (t.empty()) return false;
    char* end = nullptr;
    value = std::strtod(t.c_str(), &end);
    return end == t.c_str() + t.size();
}

// Appends v with 17 significant digits, which reproduce every double
// exactly; NaN as "nan" whatever its sign bit, infinities as "inf", "-inf".
inline void appendNumber(std::string& s, double v) {
    if (std::isnan(v)) {
        s += "nan";
    } else if (std::isinf(v)) {
        s += v > 0 ? "inf" : "-inf";
    } else {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.17g", v);
        s += buffer;
    }
}

inline std::string formatNumber(double v) {
    std::string s;
    appendNumber(s, v);
    return s;
}

// The shortest decimal that reads back as v (0.3 rather than
// 0.29999999999999999): how a message quotes a number the user wrote.
inline std::string formatShortest(double v) {
    if (!std::isfinite(v)) return formatNumber(v);
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
    return std::string(buffer, end);
}

// The UTF-8 byte-order mark that spreadsheets ("CSV UTF-8") put before the
// first line.
inline constexpr const char* byteOrderMark = "\xEF\xBB\xBF";

// Removes a byte-order mark from the start of line; true if there was one.
inline bool stripByteOrderMark(std::string& line) {
    if (line.compare(0, 3, byteOrderMark) != 0) return false;
    line.erase(0, 3);
    return true;
}

// Column names match in any case (ASCII): a header written S or s, Alpha or
// alpha names the same column.
inline bool sameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The one rule by which every CSV input is read, line by line, whether it
// is read whole or streamed: the line ending (\n or \r\n) is not part of the
// line, a byte-order mark before the first line is dropped, and a line that
// is blank or starts with '#' (a comment) holds nothing. Line numbers count
// every line of the input, from 1.
class LineRule {
public:
    // Takes the next line of the input as read; true if it holds fields.
    bool holdsFields(std::string& line) {
        ++lineNumber_;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (lineNumber_ == 1) byteOrderMarked_ = stripByteOrderMark(line);
        return !isBlankLine(line) && line[0] != '#';
    }
    long lineNumber() const { return lineNumber_; }
    bool byteOrderMarked() const { return byteOrderMarked_; }

private:
    long lineNumber_ = 0;
    bool byteOrderMarked_ = false;
};

// A whole table: the first line that holds fields names the columns, every
// further such line is a row.
struct Table {
    struct Row {
        long line;  // line number in the file, from 1
        std::vector<std::string> fields;
    };
    std::vector<std::string> columns;
    std::vector<Row> rows;
    long headerLine = 0;           // line number of the header in the file
    bool byteOrderMarked = false;  // the input started with a byte-order mark

    size_t column(const std::string& name) const {
        for (size_t i = 0; i < columns.size(); ++i)
            if (sameName(columns[i], name)) return i;
        throw std::runtime_error("no column " + name);
    }
};

// Reads a table line by line with readLine(std::string&), which gives the
// next line of the input (false at its end).
template <class ReadLine>
Table readTableLines(ReadLine readLine) {
    Table table;
    LineRule rule;
    std::string line;
    bool header = true;
    while (readLine(line)) {
        if (!rule.holdsFields(line)) continue;
        std::vector<std::string> fields = splitFields(line);
        for (auto& f : fields) f = fieldText(f);
        if (header)
            table.columns = std::move(fields), table.headerLine = rule.lineNumber(), header = false;
        else
            table.rows.push_back({rule.lineNumber(), std::move(fields)});
    }
    table.byteOrderMarked = rule.byteOrderMarked();
    return table;
}

inline Table readTable(std::istream& in) {
    return readTableLines([&in](std::string& line) { return static_cast<bool>(std::getline(in, line)); });
}

inline Table readTableFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    return readTable(in);
}

// The fields of a row read as numbers (unreadable ones as NaN).
inline std::vector<double> numbers(const std::vector<std::string>& fields) {
    std::vector<double> values;
    for (const auto& f : fields) {
        double v;
        values.push_back(parseNumber(f, v) ? v : std::numeric_limits<double>::quiet_NaN());
    }
    return values;
}

}  // namespace lorvane::csv
