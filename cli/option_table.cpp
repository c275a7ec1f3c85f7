// SPDX-License-Identifier: BSD-3-Clause
#include "option_table.h"

namespace lorvane::tools {

namespace {

using csv::fieldText;
using csv::parseNumber;
using csv::sameName;
using csv::splitFields;

// Joins optionColumns in table order with commas, giving "S,K,T,r,alpha,beta,delta,mu,upper",
// which is the message shown when a line names none of the option columns.
std::string plainHeader() {
    std::string h;
    for (const char* c : optionColumns) h += (h.empty() ? "" : ",") + std::string(c);
    return h;
}

Error at(long lineNumber, const std::string& what) { return {"line " + std::to_string(lineNumber) + ": " + what}; }

}  // namespace

bool readOptionHeader(const std::string& line, long lineNumber, OptionLayout& layout, Error& error) {
    std::vector<std::string> fields;
    splitFields(line, fields);
    layout = OptionLayout{};
    layout.fieldCount = fields.size();
    // OptionLayout{} zeroes field, so it must be refilled with -1 before the loop: otherwise every
    // column would look already seen at field 0, and the duplicate check would refuse the first
    // one.
    layout.field.fill(-1);
    bool anyOption = false;
    for (size_t i = 0; i < fields.size(); ++i) {
        const std::string name = fieldText(fields[i]);
        // Picks the slot of one of the five extra columns; a name matching none of them, or any
        // column of optionColumns, leaves nullptr.
        int* slot = sameName(name, "price")    ? &layout.priceField
                    : sameName(name, "reason") ? &layout.reasonField
                    : sameName(name, "q")      ? &layout.qField
                    : sameName(name, "type")   ? &layout.typeField
                    : sameName(name, "lower")  ? &layout.lowerField
                                               : nullptr;
        const char* canonical = name.c_str();
        for (size_t c = 0; c < optionColumns.size(); ++c)
            if (sameName(name, optionColumns[c])) slot = &layout.field[c], canonical = optionColumns[c];
        // A column with no slot is not recorded in the layout at all.
        if (!slot) continue;
        // A slot already holding an index means a second column of that name: for "price,S,price"
        // the third field fails with "column price appears twice in the header".
        if (*slot >= 0) {
            error = at(lineNumber, std::string("column ") + canonical + " appears twice in the header");
            return false;
        }
        *slot = static_cast<int>(i);
        // Only a column of optionColumns counts as an option column, so a line such as
        // "price,reason" is still refused as a missing header.
        anyOption = anyOption || (slot != &layout.priceField && slot != &layout.reasonField &&
                                  slot != &layout.qField && slot != &layout.typeField && slot != &layout.lowerField);
    }
    // A line naming none of the columns is not a header at all.
    if (!anyOption) {
        error = at(lineNumber, "missing header " + plainHeader());
        return false;
    }
    // Every column except mu and upper is required; the first one missing in table order is
    // reported, so a header of S, K and T alone fails with "the header has no column r".
    for (size_t c = 0; c < optionColumns.size(); ++c) {
        if (layout.field[c] >= 0 || c == muColumn || c == upperColumn) continue;
        error = at(lineNumber, std::string("the header has no column ") + optionColumns[c]);
        return false;
    }
    return true;
}

namespace {

// Reads type, q and lower of a row (type first: a call's lower cell is not read).
bool readOptionExtras(const std::vector<std::string>& fields, const OptionLayout& layout, OptionRow& row,
                      RowProblem& problem) {
    // These are the values that hold when a column is absent: q of 0, a call, and no given lower
    // limit.
    row.q = 0.0;
    row.put = false;
    row.lowerGiven = false;
    if (layout.typeField >= 0) {
        const std::string written = fieldText(fields[static_cast<size_t>(layout.typeField)]);
        // Only call, c, put and p are accepted; an empty type cell also fails, with "got ''".
        if (sameName(written, "call") || sameName(written, "c")) {
            row.put = false;
        } else if (sameName(written, "put") || sameName(written, "p")) {
            row.put = true;
        } else {
            problem = {"type", "must be call or put; got '" + written + "'"};
            return false;
        }
    }
    if (layout.qField >= 0) {
        const std::string text = fieldText(fields[static_cast<size_t>(layout.qField)]);
        if (!parseNumber(text, row.q)) {
            problem = {"q", "not a number: '" + text + "'"};
            return false;
        }
        // A cell that parses must also be finite, so an infinite or NaN q is refused.
        if (!checkFinite("q", row.q, problem)) return false;
    }
    // The lower cell is read only for puts, so a call's lower cell is ignored even when it is not
    // a number. An empty cell leaves lowerGiven false, and the limit is then worked out.
    if (layout.lowerField >= 0 && row.put) {
        const std::string text = fieldText(fields[static_cast<size_t>(layout.lowerField)]);
        if (!text.empty()) {
            if (!parseNumber(text, row.lower)) {
                problem = {"lower", "not a number: '" + text + "'"};
                return false;
            }
            row.lowerGiven = true;
        }
    }
    return true;
}

}  // namespace

RowStatus readOptionRow(const std::vector<std::string>& fields, long lineNumber, const OptionLayout& layout,
                        OptionRow& row, RowProblem& problem, Error& error) {
    // A row with a different field count is malformed rather than impossible: with a nine-field
    // header, an eight-field row gives "expected 9 fields, found 8".
    if (fields.size() != layout.fieldCount) {
        error = at(lineNumber, "expected " + std::to_string(layout.fieldCount) +
                " fields, found " + std::to_string(fields.size()));
        return RowStatus::malformed;
    }
    // Given starts as whether the column exists; an empty cell clears it further on.
    row.muGiven = layout.field[muColumn] >= 0;
    row.upperGiven = layout.field[upperColumn] >= 0;
    // In the order of the fields, so that the first unreadable one is reported.
    for (size_t i = 0; i < fields.size(); ++i) {
        // Finds which option column, if any, sits at field i; fields of other columns are skipped.
        for (size_t c = 0; c < optionColumns.size(); ++c) {
            if (layout.field[c] != static_cast<int>(i)) continue;
            const std::string text = fieldText(fields[i]);
            // Only mu and upper may be empty; an empty cell of any other option column goes to
            // parseNumber like any other text.
            if (text.empty() && (c == muColumn || c == upperColumn)) {
                (c == muColumn ? row.muGiven : row.upperGiven) = false;
                continue;
            }
            if (!parseNumber(text, row.values[c])) {
                problem = {optionColumns[c], "not a number: '" + text + "'"};
                return RowStatus::impossible;
            }
        }
    }
    // The extras are read after the nine values, so a bad number among the nine is reported ahead
    // of a bad type or q.
    if (!readOptionExtras(fields, layout, row, problem)) return RowStatus::impossible;
    if (!row.put)
        return checkOptionRow(row.values, row.muGiven, row.upperGiven, problem, row.q) ? RowStatus::valid
                                                                                 : RowStatus::impossible;
    // A put integrates from its lower limit up to ln(K/S): a given upper
    // plays no part, a given lower must lie below ln(K/S).
    if (!checkOptionRow(row.values, row.muGiven, false, problem, row.q)) return RowStatus::impossible;
    // values[0] and values[1] are S and K; a put without a given lower limit needs no further
    // check.
    return !row.lowerGiven || checkPutLower(row.values[0], row.values[1], row.lower, problem)
               ? RowStatus::valid
               : RowStatus::impossible;
}

// Combines RowProblem::text with the line prefix.
Error rowError(long lineNumber, const RowProblem& problem) { return at(lineNumber, problem.text()); }

}  // namespace lorvane::tools
