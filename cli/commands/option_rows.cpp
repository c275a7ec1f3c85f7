// SPDX-License-Identifier: BSD-3-Clause
#include "cli/commands/option_rows.h"

#include <cmath>
#include <limits>

#include "cli/row_validation.h"

namespace lorvane::tools {

// Locates and reads the option columns that the commands share. findOptionColumns fills
// columns.index with the required columns first, then the optional ones, where a negative index
// means the column is absent. readOptionValues relies on that order: any position at or past
// required.size() counts as optional. Values not read stay NaN, so callers spot them with isnan
// and fill them in, for example q with 0. checkMarket reports the first bad market input at its
// line.
bool findOptionColumns(const csv::Table& table, const std::string& source, OptionColumns& columns, Error& error) {
    // Checking field counts first keeps every row.fields index taken below within the row.
    if (!checkFieldCounts(table, error)) return false;
    columns.index.clear();
    for (const auto& name : columns.required) {
        int i;
        if (!requireColumn(table, name, source, i, error)) return false;
        columns.index.push_back(i);
    }
    for (const auto& name : columns.optional) {
        int i;
        if (!findColumn(table, name, i, error)) return false;
        columns.index.push_back(i);
    }
    return findColumn(table, "type", columns.type, error);
}

bool readOptionValues(const csv::Table& table, const csv::Table::Row& row, const OptionColumns& columns,
                      CommandRow& out, Error& error) {
    out.values.assign(columns.index.size(), std::numeric_limits<double>::quiet_NaN());
    for (size_t c = 0; c < columns.index.size(); ++c) {
        const int field = columns.index[c];
        if (field < 0) continue;
        // An empty optional field is worked out, as an absent column is.
        if (c >= columns.required.size() && csv::trim(row.fields[static_cast<size_t>(field)]).empty()) continue;
        if (!fieldNumber(table, row, field, out.values[c], error)) return false;
    }
    // Kind 0 stands when the book has no type column.
    out.kind = 0;
    if (columns.type >= 0) {
        const std::string& text = row.fields[static_cast<size_t>(columns.type)];
        out.kind = optionKind(text);
        if (out.kind < 0) {
            error = atLine(row.line, "type: must be call or put; got '" + text + "'");
            return false;
        }
    }
    return true;
}

bool checkMarket(long line, double S, double K, double T, double r, double q, Error& error) {
    RowProblem problem;
    // Only the first failing check, in the order S, K, T, r, q, fills problem.
    if (checkPositive("S", S, problem) && checkPositive("K", K, problem) && checkPositive("T", T, problem) &&
        checkFinite("r", r, problem) && checkFinite("q", q, problem))
        return true;
    error = atLine(line, problem.text());
    return false;
}

}  // namespace lorvane::tools
