// SPDX-License-Identifier: BSD-3-Clause
// Reading the committed high-precision reference tables in tests/data, and
// checking a function against one.
//
// Each table is CSV: lines starting with '#' are comments, the first other
// line names the columns. Inputs are stored as hexadecimal floats (exact
// doubles); reference values as decimal strings with 25 or more digits,
// read into long double so that the reference itself adds no error at the
// level of a double's last place.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "cli/csv.h"
#include "lorvane.h"

namespace lorvane::test {

using ReferenceTable = csv::Table;

inline ReferenceTable readReferenceTable(const std::string& fileName) {
    return csv::readTableFile(std::string(LORVANE_TEST_DATA_DIR) + "/" + fileName);
}

inline double toDouble(const std::string& s) { return std::strtod(s.c_str(), nullptr); }
inline long double toLongDouble(const std::string& s) { return std::strtold(s.c_str(), nullptr); }

// |computed - reference| / |reference|, evaluated in long double.
inline long double relativeError(double computed, long double reference) {
    return std::fabs(static_cast<long double>(computed) - reference) / std::fabs(reference);
}

// The relative error a reference carries once read into long double: none
// at a double's scale where long double is wider than double, half a
// double's last place where it is not (valgrind runs long double
// arithmetic at double precision). Bounds near a double's last place add
// it, so that they measure the function and not the reading.
inline long double referenceRounding() {
    volatile long double one = 1;
    volatile long double tiny = std::numeric_limits<long double>::epsilon();
    return one + tiny != one ? 0.0L : std::numeric_limits<double>::epsilon() / 2;
}

// A function checked against a table. Each row's parameter columns, read as
// doubles, go to compute; the result must lie within allowed(parameters,
// reference) of the row's reference column. The columns are named, or, for
// a table of several kinds of rows ("kind,inputs...,value"), the rows of
// one kind hold arity parameters after the kind and the reference after
// them.
struct ReferenceCheck {
    std::vector<std::string> parameters;  // column names, in the order compute takes them
    std::string reference;                // column of the reference value
    std::function<long double(const std::vector<double>&)> compute;
    // The largest |computed - reference| the row allows (infinity: the row
    // is not checked; anything beyond the largest double counts as
    // infinity, since with long double at double precision the largest
    // long double itself overflows).
    std::function<long double(const std::vector<double>&, long double)> allowed;
    std::string kind = {};  // rows of this kind only, parameters by position
    std::size_t arity = 0;  // with kind: how many parameters follow it
};

// The columns of a call in the price tables, and the price of such a row.
inline const std::vector<std::string> optionColumns = {"S", "K", "T", "r", "alpha", "beta", "delta", "mu", "upper"};

inline double callPrice(const std::vector<double>& v) {
    return NIG_Call_BS_style(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]);
}

inline std::function<long double(const std::vector<double>&, long double)> relativeWithin(long double bound) {
    return [bound](const std::vector<double>&, long double reference) { return bound * std::fabs(reference); };
}

inline std::function<long double(const std::vector<double>&, long double)> absoluteWithin(long double bound) {
    return [bound](const std::vector<double>&, long double) { return bound; };
}

struct ReferenceReport {
    std::size_t checked = 0;
    std::vector<std::string> failures;  // one per bad row, naming its line and parameters
    long double worstRelative = 0, worstAbsolute = 0;
    std::string worstRelativeRow, worstAbsoluteRow;

    std::string summary() const {
        std::string s = std::to_string(failures.size()) + " of " + std::to_string(checked) + " rows out of bounds";
        for (const auto& f : failures) s += "\n  " + f;
        return s;
    }
};

// Every row is checked and every bad one reported.
inline ReferenceReport checkReferenceTable(const ReferenceTable& table, const ReferenceCheck& check) {
    std::vector<std::size_t> columns;
    std::size_t referenceColumn = check.arity + 1;
    if (check.kind.empty()) {
        for (const auto& name : check.parameters) columns.push_back(table.column(name));
        referenceColumn = table.column(check.reference);
    } else {
        for (std::size_t i = 1; i <= check.arity; ++i) columns.push_back(i);
    }
    ReferenceReport report;
    for (const auto& row : table.rows) {
        if (!check.kind.empty() && (row.fields.empty() || row.fields[0] != check.kind)) continue;
        std::string where = "line " + std::to_string(row.line) + " (";
        std::vector<double> parameters;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const std::string& text = columns[i] < row.fields.size() ? row.fields[columns[i]] : "";
            parameters.push_back(toDouble(text));
            const std::string name = check.kind.empty() ? check.parameters[i] : "#" + std::to_string(i + 1);
            where += (i ? ", " : "") + name + " " + text;
        }
        where += ")";
        if (referenceColumn >= row.fields.size()) {
            report.failures.push_back(where + ": no reference value");
            continue;
        }
        const long double reference = toLongDouble(row.fields[referenceColumn]);
        const long double allowed = check.allowed(parameters, reference);
        if (allowed > std::numeric_limits<double>::max()) continue;
        const long double computed = check.compute(parameters);
        const long double absolute = std::fabs(computed - reference);
        const long double relative = absolute / std::fabs(reference);
        ++report.checked;
        if (absolute > report.worstAbsolute) report.worstAbsolute = absolute, report.worstAbsoluteRow = where;
        if (relative > report.worstRelative) report.worstRelative = relative, report.worstRelativeRow = where;
        if (!(absolute <= allowed)) {
            char text[160];
            std::snprintf(text, sizeof text, ": %.21Lg against %.21Lg, error %.3Lg (allowed %.3Lg)", computed,
                          reference, absolute, allowed);
            report.failures.push_back(where + text);
        }
    }
    return report;
}

}  // namespace lorvane::test
