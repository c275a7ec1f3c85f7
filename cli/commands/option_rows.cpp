#include "cli/commands/option_rows.h"

#include <cmath>
#include <limits>

namespace lorvane::tools {

bool findOptionColumns(const csv::Table& table, const std::string& source, OptionColumns& columns, Error& error) {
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
                      OptionRow& out, Error& error) {
    out.values.assign(columns.index.size(), std::numeric_limits<double>::quiet_NaN());
    for (size_t c = 0; c < columns.index.size(); ++c) {
        const int field = columns.index[c];
        if (field < 0) continue;
        // An empty optional field is worked out, as an absent column is.
        if (c >= columns.required.size() && csv::trim(row.fields[static_cast<size_t>(field)]).empty()) continue;
        if (!fieldNumber(table, row, field, out.values[c], error)) return false;
    }
    out.kind = 0;
    if (columns.type >= 0) {
        const std::string& text = row.fields[static_cast<size_t>(columns.type)];
        out.kind = optionKind(text);
        if (out.kind < 0) {
            error = atLine(row.line, "column type: '" + text + "' is neither call nor put");
            return false;
        }
    }
    return true;
}

bool checkMarket(long line, double S, double K, double T, double r, double q, Error& error) {
    const char* bad = !(S > 0 && std::isfinite(S))   ? "the spot S must be positive and finite"
                      : !(K > 0 && std::isfinite(K)) ? "the strike K must be positive and finite"
                      : !(T > 0 && std::isfinite(T)) ? "the maturity T must be positive and finite"
                      : !std::isfinite(r)            ? "the rate r must be finite"
                      : !std::isfinite(q)            ? "the dividend yield q must be finite"
                                                     : nullptr;
    if (bad) error = atLine(line, bad);
    return bad == nullptr;
}

}  // namespace lorvane::tools
