// SPDX-License-Identifier: BSD-3-Clause
// Reading the CSV inputs of the companion's commands (a book, a chain of
// quotes, a series of returns) with the tool's CSV reader, and the numbers
// of their rows with errors that name the line and the column.
#pragma once

#include <string>
#include <vector>

#include "cli/cli_error.h"
#include "cli/csv.h"

namespace lorvane::tools {

// Reads a whole table from a file, or standard input for "-", by the rule
// every CSV input is read by (csv::LineRule: CRLF or LF endings, a UTF-8
// byte-order mark skipped, blank and comment ('#') lines skipped). The first
// line holding fields names the columns.
bool readTableInput(const std::string& source, csv::Table& table, Error& error);

// The index of a column, or -1 when the table has none of that name (names
// match in any case); a column named twice is an error.
bool findColumn(const csv::Table& table, const std::string& name, int& index, Error& error);

// As findColumn, but the column must be there.
bool requireColumn(const csv::Table& table, const std::string& name, const std::string& source, int& index,
                   Error& error);

// A row's field as a number; "line N: NAME: not a number: 'TEXT'" otherwise.
bool fieldNumber(const csv::Table& table, const csv::Table::Row& row, int column, double& value, Error& error);

// Every row has as many fields as the header.
bool checkFieldCounts(const csv::Table& table, Error& error);

// How messages name an input: its file name, or "standard input" for "-".
std::string sourceName(const std::string& source);

// "line N: what".
Error atLine(long line, const std::string& what);

// The option kind of a type field: call or put (any case; c, p); -1 else.
int optionKind(const std::string& field);

}  // namespace lorvane::tools

namespace lorvane::tools {

// A field as CSV writes it: quoted when it holds a comma, a quote or
// surrounding blanks.
std::string csvField(const std::string& text);

// The law's domain for options (alpha > |beta|, alpha > |beta + 1|,
// delta > 0, all finite): "line N: ..." otherwise.
bool checkOptionLaw(long line, double alpha, double beta, double delta, Error& error);

}  // namespace lorvane::tools
