// SPDX-License-Identifier: BSD-3-Clause
// lorvane fit FILE [--column NAME] [--prices] [-o OUT]: the maximum-likelihood NIG
// law of a column of log-returns (or of prices, turned into log-returns),
// with its log-likelihood and the value-at-risk and expected shortfall at
// 1 % and 5 % of the fitted law.
#include <cmath>
#include <cstdio>
#include <vector>

#include "cli/commands/arguments.h"
#include "cli/commands/command_output.h"
#include "cli/commands/commands.h"
#include "cli/commands/companion_library.h"
#include "cli/commands/table_input.h"
#include "cli/row_validation.h"
#include "lorvane_distribution.h"

namespace lorvane::tools {

namespace {

struct FitOptions {
    std::string source;
    std::string column;  // empty: the table's only column
    bool prices = false;
    std::string target;  // -o FILE, or empty: standard output
};

bool parseFitOptions(const Arguments& given, FitOptions& options, Error& error) {
    Arguments args = given, files;
    if (!takeOutputOption("fit", args, options.target, error)) return false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--prices") {
            options.prices = true;
        } else if (args[i] == "--column") {
            if (i + 1 == args.size()) {
                error = argumentError("fit", "--column", "needs a column name");
                return false;
            }
            options.column = args[++i];
        } else {
            files.push_back(args[i]);
        }
    }
    return oneInputFile("fit", files, options.source, error);
}

// The column's values; prices turned into log-returns ln(p_i / p_(i-1)).
bool readSample(const csv::Table& table, const FitOptions& options, std::vector<double>& sample,
                std::string& described, Error& error) {
    int column = 0;
    if (options.column.empty()) {
        if (table.columns.size() != 1) {
            std::string names;
            for (const auto& c : table.columns) names += (names.empty() ? "" : ", ") + c;
            error = {sourceName(options.source) + " has " + std::to_string(table.columns.size()) +
                         " columns (" + names + "): name one with --column",
                     exitUsage, true};
            return false;
        }
    } else if (!requireColumn(table, options.column, options.source, column, error)) {
        return false;
    }
    std::vector<double> values;
    long skipped = 0;
    for (const auto& row : table.rows) {
        // An empty field is a missing value (the first return of a price
        // series), left out and counted.
        if (csv::trim(row.fields[static_cast<size_t>(column)]).empty()) {
            ++skipped;
            continue;
        }
        double v;
        if (!fieldNumber(table, row, column, v, error)) return false;
        // Returns must be finite, prices positive as well.
        const char* name = table.columns[static_cast<size_t>(column)].c_str();
        RowProblem problem;
        if (!(options.prices ? checkPositive(name, v, problem) : checkFinite(name, v, problem))) {
            error = atLine(row.line, problem.text());
            return false;
        }
        values.push_back(v);
    }
    if (!options.prices) {
        sample = std::move(values);
        described = std::to_string(sample.size()) + " log-returns";
    } else {
        for (size_t i = 1; i < values.size(); ++i) sample.push_back(std::log(values[i] / values[i - 1]));
        described = std::to_string(sample.size()) + " log-returns of " + std::to_string(values.size()) + " prices";
    }
    described += " (column " + table.columns[static_cast<size_t>(column)];
    if (skipped) described += "; " + std::to_string(skipped) + (skipped == 1 ? " empty field" : " empty fields") + " left out";
    described += ")";
    return true;
}

// A line of the report: the name padded to 16 characters, then the value.
void addLine(std::string& report, const std::string& name, const std::string& value) {
    report += name + std::string(name.size() < 16 ? 17 - name.size() : 1, ' ') + value + "\n";
}

}  // namespace

bool runFit(const Arguments& args, Error& error) {
    FitOptions options;
    if (!parseFitOptions(args, options, error)) return false;
    csv::Table table;
    if (!readTableInput(options.source, table, error)) return false;
    // A file of bare numbers has no header: its first line is a value.
    double first;
    if (table.columns.size() == 1 && csv::parseNumber(table.columns[0], first)) {
        table.rows.insert(table.rows.begin(), {table.headerLine, table.columns});
        table.columns = {"1"};
        if (options.column == "1") options.column.clear();
    }
    // A row with more or fewer fields than the header (a comma inside an
    // unquoted field, 1,000.5) would put another field in the column: refused,
    // as every command refuses it.
    if (!checkFieldCounts(table, error)) return false;
    std::vector<double> sample;
    std::string described;
    if (!readSample(table, options, sample, described, error)) return false;

    Companion companion;
    if (!companion.open(error)) return false;
    typedef int(LORVANE_CALL * Fit)(const double*, size_t, lorvane_nig_fit_result*);
    typedef const char*(LORVANE_CALL * Message)(int);
    typedef double(LORVANE_CALL * Risk)(double, double, double, double, double);
    const auto fit = companion.bind<Fit>("lorvane_nig_fit", error);
    const auto message = fit ? companion.bind<Message>("lorvane_nig_fit_status_message", error) : nullptr;
    const auto valueAtRisk = message ? companion.bind<Risk>("lorvane_nig_value_at_risk", error) : nullptr;
    const auto shortfall = valueAtRisk ? companion.bind<Risk>("lorvane_nig_expected_shortfall", error) : nullptr;
    if (!shortfall) return false;

    lorvane_nig_fit_result result{};
    const int status = fit(sample.data(), sample.size(), &result);
    if (status != LORVANE_NIG_FIT_OK && status != LORVANE_NIG_FIT_NOT_CONVERGED) {
        error = {"cannot fit the law to the " + described + ": " + message(status), exitData};
        return false;
    }
    std::string report;
    addLine(report, "sample", described);
    addLine(report, "alpha", csv::formatNumber(result.alpha));
    addLine(report, "beta", csv::formatNumber(result.beta));
    addLine(report, "delta", csv::formatNumber(result.delta));
    addLine(report, "mu", csv::formatNumber(result.mu));
    addLine(report, "log-likelihood", csv::formatNumber(result.log_likelihood));
    addLine(report, "iterations",
            std::to_string(result.iterations) + (result.converged ? " (converged)" : " (NOT converged)"));
    for (double p : {0.01, 0.05}) {
        const std::string level = p == 0.01 ? "1%" : "5%";
        addLine(report, "VaR " + level, csv::formatNumber(valueAtRisk(p, result.alpha, result.beta, result.delta, result.mu)));
        addLine(report, "ES " + level, csv::formatNumber(shortfall(p, result.alpha, result.beta, result.delta, result.mu)));
    }
    if (!writeCommandOutput(options.target, report, error)) return false;
    if (status == LORVANE_NIG_FIT_NOT_CONVERGED) {
        error = {std::string("the fit did not converge: ") + message(status) +
                     "; the figures written are at the best law reached, not at the maximum",
                 exitData};
        return false;
    }
    return true;
}

}  // namespace lorvane::tools
