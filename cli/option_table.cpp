#include "option_table.h"

#include <cerrno>
#include <cstdlib>

namespace lorvane::tools {

namespace {

std::string trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

// A field's text: blanks trimmed, and the quotes of a quoted field removed.
std::string fieldText(const std::string& field) {
    std::string t = trim(field);
    if (t.size() < 2 || t.front() != '"' || t.back() != '"') return t;
    std::string unquoted;
    for (size_t i = 1; i + 1 < t.size(); ++i) {
        unquoted += t[i];
        if (t[i] == '"' && t[i + 1] == '"') ++i;
    }
    return unquoted;
}

std::string plainHeader() {
    std::string h;
    for (const char* c : optionColumns) h += (h.empty() ? "" : ",") + std::string(c);
    return h;
}

std::string at(long lineNumber) { return "line " + std::to_string(lineNumber) + ": "; }

}  // namespace

bool parseNumber(const std::string& text, double& value) {
    const std::string t = trim(text);
    if (t.empty()) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtod(t.c_str(), &end);
    // Out-of-range values are not an error: they read as 0 or +-inf, as the
    // arithmetic would make them.
    return end == t.c_str() + t.size();
}

bool isBlankLine(const std::string& line) { return line.find_first_not_of(" \t") == std::string::npos; }

void splitFields(const std::string& line, std::vector<std::string>& fields) {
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

bool readOptionHeader(const std::string& line, long lineNumber, OptionLayout& layout,
                      std::string& error) {
    std::vector<std::string> fields;
    splitFields(line, fields);
    layout = OptionLayout{};
    layout.fieldCount = fields.size();
    layout.field.fill(-1);
    bool anyOption = false;
    for (size_t i = 0; i < fields.size(); ++i) {
        const std::string name = fieldText(fields[i]);
        int* slot = name == "price" ? &layout.priceField : nullptr;
        for (size_t c = 0; c < optionColumns.size(); ++c)
            if (name == optionColumns[c]) slot = &layout.field[c];
        if (!slot) continue;
        if (*slot >= 0) {
            error = at(lineNumber) + "column " + name + " appears twice in the header";
            return false;
        }
        *slot = static_cast<int>(i);
        anyOption = anyOption || slot != &layout.priceField;
    }
    // A line naming none of the columns is not a header at all.
    if (!anyOption) {
        error = at(lineNumber) + "missing header " + plainHeader();
        return false;
    }
    for (size_t c = 0; c < optionColumns.size(); ++c) {
        if (layout.field[c] >= 0 || c == muColumn || c == upperColumn) continue;
        error = at(lineNumber) + "the header has no column " + optionColumns[c];
        return false;
    }
    return true;
}

bool readOptionRow(const std::vector<std::string>& fields, long lineNumber,
                   const OptionLayout& layout, std::array<double, 9>& values, std::string& error) {
    if (fields.size() != layout.fieldCount) {
        error = at(lineNumber) + "expected " + std::to_string(layout.fieldCount) +
                " fields, found " + std::to_string(fields.size());
        return false;
    }
    // In the order of the fields, so that the first bad one is reported.
    for (size_t i = 0; i < fields.size(); ++i) {
        for (size_t c = 0; c < optionColumns.size(); ++c) {
            if (layout.field[c] != static_cast<int>(i)) continue;
            const std::string text = fieldText(fields[i]);
            if (!parseNumber(text, values[c])) {
                error = at(lineNumber) + optionColumns[c] + " is not a number: '" + text + "'";
                return false;
            }
        }
    }
    return true;
}

}  // namespace lorvane::tools
