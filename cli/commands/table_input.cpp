// SPDX-License-Identifier: BSD-3-Clause
#include "cli/commands/table_input.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "cli/commands/arguments.h"
#include "cli/line_reader.h"
#include "cli/row_validation.h"

namespace lorvane::tools {

// Messages never show "-" itself: sourceName("-") gives "standard input", and
// sourceName("book.csv") gives "book.csv" unchanged.
std::string sourceName(const std::string& source) { return source == "-" ? "standard input" : source; }

Error atLine(long line, const std::string& what) { return {"line " + std::to_string(line) + ": " + what}; }

bool readTableInput(const std::string& source, csv::Table& table, Error& error) {
    std::FILE* in = stdin;
    // Binary mode leaves CRLF endings intact, so readLine and LineRule strip the carriage return
    // themselves, the same way on every platform.
    if (source != "-" && !(in = std::fopen(source.c_str(), "rb"))) {
        error = {"cannot read " + source + ": " + std::strerror(errno)};
        return false;
    }
    // Line by line as the book pricer streams a book, by the same rule.
    table = csv::readTableLines([in](std::string& line) { return readLine(in, line); });
    // The read error and errno are taken before fclose, because the stream cannot be queried after
    // it is closed and fclose may change errno.
    const bool failed = std::ferror(in) != 0;
    const int why = errno;
    // Standard input is left open; only a file this function opened is closed.
    if (in != stdin) std::fclose(in);
    if (failed) {
        error = {"cannot read " + sourceName(source) + ": " + std::strerror(why)};
        return false;
    }
    // No columns means no line held fields: an empty input, or one of only blank and '#' lines.
    if (table.columns.empty()) {
        error = {sourceName(source) + " is empty: expected a header line"};
        return false;
    }
    return true;
}

// The scan does not stop at the first match, so a repeated name is caught; names match in any
// case, so a header "S,K,s" is refused for S.
bool findColumn(const csv::Table& table, const std::string& name, int& index, Error& error) {
    index = -1;
    for (size_t i = 0; i < table.columns.size(); ++i) {
        if (!csv::sameName(table.columns[i], name)) continue;
        if (index >= 0) {
            error = {"column " + name + " appears twice in the header"};
            return false;
        }
        index = static_cast<int>(i);
    }
    return true;
}

bool requireColumn(const csv::Table& table, const std::string& name, const std::string& source, int& index,
                   Error& error) {
    // A duplicate error from findColumn is passed on as it is.
    if (!findColumn(table, name, index, error)) return false;
    if (index >= 0) return true;
    std::string names;
    // The header is listed as read, joined by commas, for example "book.csv has no column K (its
    // header: S,T,r)".
    for (const auto& c : table.columns) names += (names.empty() ? "" : ",") + c;
    error = {sourceName(source) + " has no column " + name +
             " (its header: " + names + ")"};
    return false;
}

bool fieldNumber(const csv::Table& table, const csv::Table::Row& row, int column, double& value, Error& error) {
    // The column must index this row's fields; checkFieldCounts makes every row as long as the
    // header, and the indexes come from the header.
    const std::string& text = row.fields[static_cast<size_t>(column)];
    if (csv::parseNumber(text, value)) return true;
    error = atLine(row.line, table.columns[static_cast<size_t>(column)] + ": " + notANumber(text));
    return false;
}

bool checkFieldCounts(const csv::Table& table, Error& error) {
    // Rows are checked in file order, and the first row of the wrong length is the one reported.
    for (const auto& row : table.rows)
        if (row.fields.size() != table.columns.size()) {
            error = atLine(row.line, "expected " + std::to_string(table.columns.size()) + " fields, found " +
                                         std::to_string(row.fields.size()));
            return false;
        }
    return true;
}

// " Put " trims and lowercases to "put", giving 1; an empty field gives -1.
int optionKind(const std::string& field) {
    std::string t = csv::trim(field);
    for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (t == "call" || t == "c") return 0;
    if (t == "put" || t == "p") return 1;
    return -1;
}

}  // namespace lorvane::tools

namespace lorvane::tools {

std::string csvField(const std::string& text) {
    // Text without a comma, a quote or surrounding blanks or tabs is returned as it is; otherwise
    // it is wrapped in quotes with each quote doubled, so a"b becomes "a""b".
    if (text.find_first_of(",\"") == std::string::npos && csv::trim(text) == text) return text;
    std::string quoted = "\"";
    for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

bool checkOptionLaw(long line, double alpha, double beta, double delta, Error& error) {
    RowProblem problem;
    // One problem is filled by whichever check fails first; because of the short-circuit,
    // checkPriceableLaw runs only after checkLaw has accepted the law.
    if (checkLaw(alpha, beta, delta, problem) && checkPriceableLaw(alpha, beta, problem)) return true;
    error = atLine(line, problem.text());
    return false;
}

}  // namespace lorvane::tools
