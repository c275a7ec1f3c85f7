#include "option_table.h"

#include <limits>

namespace lorvane::tools {

namespace {

using csv::fieldText;
using csv::parseNumber;
using csv::splitFields;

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
    layout.field.fill(-1);
    bool anyOption = false;
    for (size_t i = 0; i < fields.size(); ++i) {
        const std::string name = fieldText(fields[i]);
        int* slot = name == "price"   ? &layout.priceField
                    : name == "q"     ? &layout.qField
                    : name == "type"  ? &layout.typeField
                    : name == "lower" ? &layout.lowerField
                                      : nullptr;
        for (size_t c = 0; c < optionColumns.size(); ++c)
            if (name == optionColumns[c]) slot = &layout.field[c];
        if (!slot) continue;
        if (*slot >= 0) {
            error = at(lineNumber, "column " + name + " appears twice in the header");
            return false;
        }
        *slot = static_cast<int>(i);
        anyOption = anyOption || (slot != &layout.priceField && slot != &layout.qField &&
                                  slot != &layout.typeField && slot != &layout.lowerField);
    }
    // A line naming none of the columns is not a header at all.
    if (!anyOption) {
        error = at(lineNumber, "missing header " + plainHeader());
        return false;
    }
    for (size_t c = 0; c < optionColumns.size(); ++c) {
        if (layout.field[c] >= 0 || c == muColumn || c == upperColumn) continue;
        error = at(lineNumber, std::string("the header has no column ") + optionColumns[c]);
        return false;
    }
    return true;
}

bool readOptionRow(const std::vector<std::string>& fields, long lineNumber,
                   const OptionLayout& layout, std::array<double, 9>& values, Error& error) {
    if (fields.size() != layout.fieldCount) {
        error = at(lineNumber, "expected " + std::to_string(layout.fieldCount) +
                " fields, found " + std::to_string(fields.size()));
        return false;
    }
    // In the order of the fields, so that the first bad one is reported.
    for (size_t i = 0; i < fields.size(); ++i) {
        for (size_t c = 0; c < optionColumns.size(); ++c) {
            if (layout.field[c] != static_cast<int>(i)) continue;
            const std::string text = fieldText(fields[i]);
            // In a book of puts or dividend yields an empty mu or upper is
            // worked out for its row (a put has no upper limit).
            if (layout.needsCompanion() && (c == muColumn || c == upperColumn) && text.empty()) {
                values[c] = std::numeric_limits<double>::quiet_NaN();
                continue;
            }
            if (!parseNumber(text, values[c])) {
                error = at(lineNumber, std::string(optionColumns[c]) + " is not a number: '" + text + "'");
                return false;
            }
        }
    }
    return true;
}

bool readOptionExtras(const std::vector<std::string>& fields, long lineNumber, const OptionLayout& layout,
                      OptionExtras& extras, Error& error) {
    extras = OptionExtras{};
    if (layout.typeField >= 0) {
        std::string t = fieldText(fields[static_cast<size_t>(layout.typeField)]);
        const std::string written = t;
        for (char& c : t) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        if (t == "call" || t == "c") {
            extras.kind = 0;
        } else if (t == "put" || t == "p") {
            extras.kind = 1;
        } else {
            error = at(lineNumber, "type is '" + written + "', expected call or put");
            return false;
        }
    }
    if (layout.qField >= 0) {
        const std::string text = fieldText(fields[static_cast<size_t>(layout.qField)]);
        if (!parseNumber(text, extras.q)) {
            error = at(lineNumber, "q is not a number: '" + text + "'");
            return false;
        }
    }
    extras.lower = std::numeric_limits<double>::quiet_NaN();
    if (layout.lowerField >= 0 && extras.kind == 1) {
        const std::string text = fieldText(fields[static_cast<size_t>(layout.lowerField)]);
        if (!text.empty() && !parseNumber(text, extras.lower)) {
            error = at(lineNumber, "lower is not a number: '" + text + "'");
            return false;
        }
    }
    return true;
}

}  // namespace lorvane::tools
