// SPDX-License-Identifier: BSD-3-Clause
// lorvane iv BOOK: the Black-Scholes implied volatility of every price of a
// book.
//
// The book names the columns price, S, K, T, r, and may name q (dividend
// yield, 0 if absent) and type (call or put, calls if absent). Every row is
// written back with a column iv. A price outside the no-arbitrage bounds
// (below the intrinsic value max(+-(S e^(-qT) - K e^(-rT)), 0), or at or
// above S e^(-qT) for a call, K e^(-rT) for a put) has no volatility: its
// iv is nan, its line and the bound it breaks are reported on standard
// error, and the tool exits with status 1 once every row is written.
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

enum Column { price, S, K, T, r, q };

// Why a price has no volatility, with the bound it breaks.
std::string boundBroken(int status, const std::vector<double>& v, int kind) {
    const double spot = v[S] * std::exp(-v[q] * v[T]), strike = v[K] * std::exp(-v[r] * v[T]);
    const char* name = kind == LORVANE_OPTION_CALL ? "call" : "put";
    const std::string quoted = std::string(name) + " price " + csv::formatNumber(v[price]);
    if (status == LORVANE_BELOW_INTRINSIC) {
        const double intrinsic = std::fmax(kind == LORVANE_OPTION_CALL ? spot - strike : strike - spot, 0.0);
        // A price above the intrinsic value as computed here can still have
        // too little time value for the library to find a volatility.
        return quoted +
               (v[price] < intrinsic ? " is below its intrinsic value "
                                     : " has no time value to find a volatility from above its intrinsic value ") +
               csv::formatNumber(intrinsic) +
               (kind == LORVANE_OPTION_CALL ? " (S e^(-qT) - K e^(-rT))" : " (K e^(-rT) - S e^(-qT))");
    }
    if (status == LORVANE_ABOVE_MAXIMUM)
        return quoted + " is at or above its upper bound " +
               csv::formatNumber(kind == LORVANE_OPTION_CALL ? spot : strike) +
               (kind == LORVANE_OPTION_CALL ? " (S e^(-qT))" : " (K e^(-rT))");
    return quoted + ": no implied volatility";
}

}  // namespace

bool runImpliedVol(const Arguments& given, Error& error) {
    Arguments args = given;
    std::string target;
    std::string source;
    if (!takeOutputOption("iv", args, target, error) || !oneInputFile("iv", args, source, error)) return false;
    csv::Table table;
    if (!readTableInput(source, table, error)) return false;
    OptionColumns columns;
    columns.required = {"price", "S", "K", "T", "r"};
    columns.optional = {"q"};
    if (!findOptionColumns(table, source, columns, error)) return false;

    std::vector<CommandRow> rows(table.rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto& row = table.rows[i];
        if (!readOptionValues(table, row, columns, rows[i], error)) return false;
        auto& v = rows[i].values;
        if (columns.index[q] < 0 || std::isnan(v[q])) v[q] = 0.0;
        if (!checkMarket(row.line, v[S], v[K], v[T], v[r], v[q], error)) return false;
        RowProblem problem;
        if (!checkFinite("price", v[price], problem)) {
            error = atLine(row.line, problem.text());
            return false;
        }
    }

    Companion companion;
    if (!companion.open(error)) return false;
    typedef double(LORVANE_CALL * Vol)(double, double, double, double, double, double, int);
    typedef int(LORVANE_CALL * Status)(double, double, double, double, double, double, int);
    const auto vol = companion.bind<Vol>("lorvane_bs_implied_vol", error);
    const auto status = vol ? companion.bind<Status>("lorvane_bs_implied_vol_status", error) : nullptr;
    if (!status) return false;

    // The header as the book gave it: with its byte-order mark, for the
    // spreadsheets that look for one, as price writes it.
    std::string out = table.byteOrderMarked ? csv::byteOrderMark : "";
    for (size_t c = 0; c < table.columns.size(); ++c) out += (c ? "," : "") + csvField(table.columns[c]);
    out += ",iv\n";
    std::vector<std::string> broken;
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto& v = rows[i].values;
        const int kind = rows[i].kind;
        const double iv = vol(v[price], v[S], v[K], v[T], v[r], v[q], kind);
        if (std::isnan(iv))
            broken.push_back(
                atLine(table.rows[i].line, boundBroken(status(v[price], v[S], v[K], v[T], v[r], v[q], kind), v, kind))
                    .text());
        std::string line;
        for (const auto& f : table.rows[i].fields) line += (line.empty() ? "" : ",") + csvField(f);
        csv::appendNumber(line += ',', iv);
        out += line + "\n";
    }
    // Every row is written, those without a volatility included.
    if (!writeCommandOutput(target, out, error)) return false;
    if (broken.empty()) return true;
    for (const auto& b : broken) std::fprintf(stderr, "%s\n", b.c_str());
    error = {std::to_string(broken.size()) + " of " + std::to_string(rows.size()) +
                 " prices lie outside the no-arbitrage bounds: their iv is nan",
             exitData};
    return false;
}

}  // namespace lorvane::tools
