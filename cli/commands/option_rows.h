// SPDX-License-Identifier: BSD-3-Clause
// The option columns that greeks and iv read from a book: which are there,
// and each row's values, checked so that a bad row is named by its line
// before anything is computed.
#pragma once

#include <string>
#include <vector>

#include "cli/commands/table_input.h"

namespace lorvane::tools {

struct OptionColumns {
    std::vector<std::string> required;  // names that must be there
    std::vector<std::string> optional;  // names that may be there
    std::vector<int> index;             // per name (required, then optional): field or -1
    int type = -1;                      // the type column (call/put), or -1: calls
};

// Finds the columns; an absent required column is an error naming the file.
bool findOptionColumns(const csv::Table& table, const std::string& source, OptionColumns& columns, Error& error);

struct CommandRow {
    std::vector<double> values;  // per name, as OptionColumns; NaN for an absent optional column
    int kind = 0;                // 0 call, 1 put
};

// Reads a row's values and kind; "line N: ..." otherwise.
bool readOptionValues(const csv::Table& table, const csv::Table::Row& row, const OptionColumns& columns,
                      CommandRow& out, Error& error);

// Checks that S, K, T are positive and finite and r, q finite (cli/row_validation.h):
// "line N: column: why" otherwise.
bool checkMarket(long line, double S, double K, double T, double r, double q, Error& error);

}  // namespace lorvane::tools
