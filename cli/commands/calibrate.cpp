// SPDX-License-Identifier: BSD-3-Clause
// lorvane calibrate CHAIN --spot S --rate r [--dividend q] [--target vol|price] [-o OUT]:
// the NIG law (alpha, beta, delta, with mu the martingale drift for r - q)
// fitted to a chain of option quotes, and the fit report.
//
// The chain names the columns T and K, and vol (a Black-Scholes implied
// volatility, a fraction) or price, or both (a row's vol is used when it
// has one, else its price); it may name type (call or put, calls if absent)
// and weight (of the quote's squared error, 1 if absent). The fit minimises
// squared volatility errors (--target vol, the default) or price errors.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/commands/arguments.h"
#include "cli/commands/command_output.h"
#include "cli/commands/commands.h"
#include "cli/commands/companion_library.h"
#include "cli/commands/option_rows.h"
#include "cli/row_validation.h"
#include "lorvane_options.h"

namespace lorvane::tools {

namespace {

enum Column { T, K, vol, price, weight };

struct CalibrateOptions {
    std::string source;
    double spot = NAN, rate = NAN, dividend = 0.0;
    int target = LORVANE_FIT_VOL;
    std::string output;  // -o FILE, or empty: standard output
};

bool parseCalibrateOptions(const Arguments& given, CalibrateOptions& o, Error& error) {
    const std::string command = "calibrate";
    Arguments args = given, files;
    if (!takeOutputOption(command, args, o.output, error)) return false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a != "--spot" && a != "--rate" && a != "--dividend" && a != "--target") {
            files.push_back(a);
            continue;
        }
        if (i + 1 == args.size()) {
            error = argumentError(command, a, "needs a value");
            return false;
        }
        const std::string& value = args[++i];
        if (a == "--target") {
            if (value != "vol" && value != "price") {
                error = argumentError(command, a, "must be vol or price; got '" + value + "'");
                return false;
            }
            o.target = value == "vol" ? LORVANE_FIT_VOL : LORVANE_FIT_PRICE;
            continue;
        }
        double v;
        if (!csv::parseNumber(value, v)) {
            error = argumentError(command, a, notANumber(value));
            return false;
        }
        // The spot a finite positive number, the rates finite.
        RowProblem problem;
        if (!(a == "--spot" ? checkPositive(a.c_str(), v, problem) : checkFinite(a.c_str(), v, problem))) {
            error = valueError(command, problem);
            return false;
        }
        (a == "--spot" ? o.spot : a == "--rate" ? o.rate : o.dividend) = v;
    }
    if (!oneInputFile(command, files, o.source, error)) return false;
    for (const char* needed : {"--spot", "--rate"})
        if (std::isnan(needed[2] == 's' ? o.spot : o.rate)) {
            error = argumentError(command, needed, "is required (calibrate CHAIN --spot S --rate R)");
            return false;
        }
    return true;
}

// A line of the report: the name padded to 16 characters, then the value.
void addLine(std::string& report, const std::string& name, const std::string& value) {
    report += name + std::string(name.size() < 16 ? 17 - name.size() : 1, ' ') + value + "\n";
}

}  // namespace

bool runCalibrate(const Arguments& args, Error& error) {
    CalibrateOptions options;
    if (!parseCalibrateOptions(args, options, error)) return false;
    csv::Table table;
    if (!readTableInput(options.source, table, error)) return false;
    OptionColumns columns;
    columns.required = {"T", "K"};
    columns.optional = {"vol", "price", "weight"};
    if (!findOptionColumns(table, options.source, columns, error)) return false;
    if (columns.index[vol] < 0 && columns.index[price] < 0) {
        error = {sourceName(options.source) + " has neither a column vol nor a column price"};
        return false;
    }

    std::vector<lorvane_quote> quotes;
    std::vector<CommandRow> rows(table.rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto& row = table.rows[i];
        if (!readOptionValues(table, row, columns, rows[i], error)) return false;
        const auto& v = rows[i].values;
        // T, K positive; the quote a positive vol or a finite price; a
        // weight not below 0; in the words of the other commands' rows.
        const bool hasVol = !std::isnan(v[vol]);
        if (!hasVol && std::isnan(v[price])) {
            error = atLine(row.line, "the quote has neither a vol nor a price");
            return false;
        }
        RowProblem problem;
        const bool good = checkPositive("T", v[T], problem) &&
                          checkPositive("K", v[K], problem) &&
                          (hasVol ? checkPositive("vol", v[vol], problem) : checkFinite("price", v[price], problem)) &&
                          (std::isnan(v[weight]) || checkNonNegative("weight", v[weight], problem));
        if (!good) {
            error = atLine(row.line, problem.text());
            return false;
        }
        const double location = (options.rate - options.dividend) * v[T];
        if (!(std::fabs(location) <= maxLocation)) {
            error = atLine(row.line, "T: (r - q) T = " + csv::formatNumber(location) + " lies beyond +-" +
                                         csv::formatNumber(maxLocation) +
                                         ": e^((r - q) T) is no finite double, and no law prices this quote");
            return false;
        }
        quotes.push_back({v[T], v[K], rows[i].kind, std::isnan(v[vol]) ? v[price] : NAN, v[vol], v[weight]});
    }
    if (quotes.empty()) {
        error = {sourceName(options.source) + " has no quotes"};
        return false;
    }
    const auto counted = std::count_if(quotes.begin(), quotes.end(),
                                       [](const lorvane_quote& q) { return !(q.weight == 0); });
    if (counted < 3) {
        error = {sourceName(options.source) + " has " + std::to_string(counted) +
                 " quote(s) with a positive weight; the law's three parameters (alpha, beta, delta) need at "
                 "least 3"};
        return false;
    }

    Companion companion;
    if (!companion.open(error)) return false;
    typedef int (*Calibrate)(const lorvane_quote*, size_t, double, double, double,
                             const lorvane_calibration_settings*, double*, lorvane_calibration_result*);
    typedef const char* (*Message)(int);
    const auto calibrate = companion.bind<Calibrate>("lorvane_nig_calibrate", error);
    const auto message = calibrate ? companion.bind<Message>("lorvane_status_message", error) : nullptr;
    if (!message) return false;

    lorvane_calibration_settings settings{};
    settings.target = options.target;
    std::vector<double> residuals(quotes.size());
    lorvane_calibration_result fit{};
    const int status = calibrate(quotes.data(), quotes.size(), options.spot, options.rate, options.dividend,
                                 &settings, residuals.data(), &fit);
    if (status != LORVANE_OK && status != LORVANE_NO_CONVERGENCE) {
        if (fit.bad_quote >= 0 && static_cast<size_t>(fit.bad_quote) < quotes.size()) {
            const lorvane_quote& bad = quotes[static_cast<size_t>(fit.bad_quote)];
            error = atLine(table.rows[static_cast<size_t>(fit.bad_quote)].line,
                           std::string(message(status)) + " (" + (bad.kind ? "put" : "call") + ", T " +
                               csv::formatNumber(bad.T) + ", K " + csv::formatNumber(bad.K) +
                               (std::isnan(bad.vol) ? ", price " + csv::formatNumber(bad.price)
                                                    : ", vol " + csv::formatNumber(bad.vol)) +
                               ", spot " + csv::formatNumber(options.spot) + ")");
            error.status = exitData;
        } else {
            error = {std::string("cannot calibrate: ") + message(status), exitData};
        }
        return false;
    }

    const bool byVol = options.target == LORVANE_FIT_VOL;
    std::string report;
    addLine(report, "quotes", std::to_string(quotes.size()));
    addLine(report, "alpha", csv::formatNumber(fit.alpha));
    addLine(report, "beta", csv::formatNumber(fit.beta));
    addLine(report, "delta", csv::formatNumber(fit.delta));
    addLine(report, "mu", csv::formatNumber(fit.mu) + " (martingale drift for r - q)");
    addLine(report, "rmse", csv::formatNumber(fit.rmse) + (byVol ? " (volatility; 0.01 is one point)" : " (price)"));
    addLine(report, "iterations",
            std::to_string(fit.iterations) + (fit.converged ? " (converged)" : " (NOT converged)") + ", start " +
                std::to_string(fit.best_start + 1) + ", " + std::to_string(fit.total_iterations) + " over all starts");
    report += "\nline,T,K,type,quote,residual\n";
    // The quote as the chain writes it; the residual is model - quote, in
    // volatility or price as the target.
    const auto field = [&](size_t i, int column) {
        return csvField(table.rows[i].fields[static_cast<size_t>(columns.index[column])]);
    };
    for (size_t i = 0; i < quotes.size(); ++i) {
        const lorvane_quote& qt = quotes[i];
        std::string line = std::to_string(table.rows[i].line) + "," + field(i, T) + "," + field(i, K);
        line += qt.kind ? ",put," : ",call,";
        line += std::isnan(qt.vol) ? field(i, price) : field(i, vol);
        csv::appendNumber(line += ',', residuals[i]);
        report += line + "\n";
    }
    if (!writeCommandOutput(options.output, report, error)) return false;
    if (status == LORVANE_NO_CONVERGENCE) {
        error = {std::string("the calibration did not converge: ") + message(status) +
                     "; the law written is the best reached",
                 exitData};
        return false;
    }
    return true;
}

}  // namespace lorvane::tools
