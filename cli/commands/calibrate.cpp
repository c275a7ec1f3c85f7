// SPDX-License-Identifier: BSD-3-Clause
// lorvane calibrate CHAIN --spot S --rate r [--dividend q] [--target vol|price]:
// the NIG law (alpha, beta, delta, with mu the martingale drift for r - q)
// fitted to a chain of option quotes, and the fit report.
//
// The chain names the columns T and K, and vol (a Black-Scholes implied
// volatility, a fraction) or price, or both (a row's vol is used when it
// has one, else its price); it may name type (call or put, calls if absent)
// and weight (of the quote's squared error, 1 if absent). The fit minimises
// squared volatility errors (--target vol, the default) or price errors.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/commands/commands.h"
#include "cli/commands/companion_library.h"
#include "cli/commands/option_rows.h"
#include "lorvane_options.h"

namespace lorvane::tools {

namespace {

enum Column { T, K, vol, price, weight };

struct CalibrateOptions {
    std::string source;
    double spot = NAN, rate = NAN, dividend = 0.0;
    int target = LORVANE_FIT_VOL;
};

bool parseCalibrateOptions(const Arguments& args, CalibrateOptions& o, Error& error) {
    std::vector<std::string> files;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a != "--spot" && a != "--rate" && a != "--dividend" && a != "--target") {
            files.push_back(a);
            continue;
        }
        if (i + 1 == args.size()) {
            error = {a + " needs a value", exitUsage, true};
            return false;
        }
        const std::string& value = args[++i];
        if (a == "--target") {
            if (value != "vol" && value != "price") {
                error = {"--target is vol or price, got '" + value + "'", exitUsage, true};
                return false;
            }
            o.target = value == "vol" ? LORVANE_FIT_VOL : LORVANE_FIT_PRICE;
            continue;
        }
        double v;
        const bool number = csv::parseNumber(value, v) && std::isfinite(v);
        if (a == "--spot" && !(number && v > 0)) {
            error = {"--spot takes a positive number, got '" + value + "'", exitUsage, true};
            return false;
        }
        if (!number) {
            error = {a + " takes a finite number, got '" + value + "'", exitUsage, true};
            return false;
        }
        (a == "--spot" ? o.spot : a == "--rate" ? o.rate : o.dividend) = v;
    }
    if (files.size() != 1) {
        error = {"calibrate takes exactly one file name (or -)", exitUsage, true};
        return false;
    }
    if (std::isnan(o.spot) || std::isnan(o.rate)) {
        error = {"calibrate needs --spot S and --rate r", exitUsage, true};
        return false;
    }
    o.source = files[0];
    return true;
}

void printLine(const char* name, const std::string& value) { std::printf("%-16s %s\n", name, value.c_str()); }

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
        const char* bad = !(v[T] > 0 && std::isfinite(v[T]))   ? "the maturity T must be positive and finite"
                          : !(v[K] > 0 && std::isfinite(v[K])) ? "the strike K must be positive and finite"
                          : std::isnan(v[vol]) && std::isnan(v[price]) ? "the quote has neither a vol nor a price"
                          : !std::isnan(v[vol]) && !(v[vol] > 0 && std::isfinite(v[vol]))
                              ? "the vol must be positive and finite"
                          : std::isnan(v[vol]) && !std::isfinite(v[price]) ? "the price must be finite"
                          : !std::isnan(v[weight]) && !(v[weight] >= 0 && std::isfinite(v[weight]))
                              ? "the weight must be a finite number, at least 0"
                              : nullptr;
        if (bad) {
            error = atLine(row.line, bad);
            return false;
        }
        quotes.push_back({v[T], v[K], rows[i].kind, std::isnan(v[vol]) ? v[price] : NAN, v[vol], v[weight]});
    }
    if (quotes.empty()) {
        error = {sourceName(options.source) + " has no quotes"};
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
    printLine("quotes", std::to_string(quotes.size()));
    printLine("alpha", csv::formatNumber(fit.alpha));
    printLine("beta", csv::formatNumber(fit.beta));
    printLine("delta", csv::formatNumber(fit.delta));
    printLine("mu", csv::formatNumber(fit.mu) + " (martingale drift for r - q)");
    printLine("rmse", csv::formatNumber(fit.rmse) + (byVol ? " (volatility; 0.01 is one point)" : " (price)"));
    printLine("iterations", std::to_string(fit.iterations) + (fit.converged ? " (converged)" : " (NOT converged)") +
                                ", start " + std::to_string(fit.best_start + 1) + ", " +
                                std::to_string(fit.total_iterations) + " over all starts");
    std::printf("\nline,T,K,type,quote,residual\n");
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
        std::printf("%s\n", line.c_str());
    }
    if (status == LORVANE_NO_CONVERGENCE) {
        error = {std::string("the calibration did not converge: ") + message(status) +
                     "; the law above is the best reached",
                 exitData};
        return false;
    }
    return true;
}

}  // namespace lorvane::tools
