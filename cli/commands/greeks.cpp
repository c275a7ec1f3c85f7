// SPDX-License-Identifier: BSD-3-Clause
// lorvane greeks BOOK: the price and Greeks of every option of a book.
//
// The book names the columns S, K, T, r, alpha, beta, delta, and may name q
// (dividend yield, 0 if absent), type (call or put, calls if absent), mu
// (worked out as the martingale drift for r - q if absent or empty), upper
// (a call's limit) and lower (a put's), worked out where the law leaves
// 1e-12 if absent or empty. Every row is written back with the columns
// price, spot_delta (dV/dS; the law's parameter is delta), gamma, theta
// (-dV/dT per year), rho (dV/dr), d_alpha, d_beta, d_delta. With mu worked
// out, rho and the parameter sensitivities include its dependence on them.
#include <array>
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

enum Column { S, K, T, r, alpha, beta, delta, q, mu, upper, lower };

}  // namespace

bool runGreeks(const Arguments& given, Error& error) {
    Arguments args = given;
    std::string target;
    std::string source;
    if (!takeOutputOption("greeks", args, target, error) || !oneInputFile("greeks", args, source, error)) return false;
    csv::Table table;
    if (!readTableInput(source, table, error)) return false;
    OptionColumns columns;
    columns.required = {"S", "K", "T", "r", "alpha", "beta", "delta"};
    columns.optional = {"q", "mu", "upper", "lower"};
    if (!findOptionColumns(table, source, columns, error)) return false;

    // Every row is checked before anything is computed or written.
    std::vector<CommandRow> rows(table.rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto& row = table.rows[i];
        CommandRow& o = rows[i];
        if (!readOptionValues(table, row, columns, o, error)) return false;
        auto& v = o.values;
        if (columns.index[q] < 0 || std::isnan(v[q])) v[q] = 0.0;
        if (!checkMarket(row.line, v[S], v[K], v[T], v[r], v[q], error)) return false;
        // The law, a given mu and the given limit of the option's own kind
        // (a call's upper above ln(K/S), a put's lower below it), as the
        // book pricer checks them.
        const bool call = o.kind == LORVANE_OPTION_CALL;
        const std::array<double, 9> nine{v[S], v[K], v[T], v[r], v[alpha], v[beta], v[delta], v[mu], v[upper]};
        RowProblem problem;
        if (!checkOptionRow(nine, !std::isnan(v[mu]), call && !std::isnan(v[upper]), problem, v[q]) ||
            (!call && !std::isnan(v[lower]) && !checkPutLower(v[S], v[K], v[lower], problem))) {
            error = atLine(row.line, problem.text());
            return false;
        }
    }

    Companion companion;
    if (!companion.open(error)) return false;
    typedef int (*GreeksFunction)(double, double, double, double, double, double, double, double, double, double,
                                  int, lorvane_greeks*);
    typedef const char* (*Message)(int);
    const auto greeks = companion.bind<GreeksFunction>("lorvane_nig_greeks", error);
    const auto message = greeks ? companion.bind<Message>("lorvane_status_message", error) : nullptr;
    if (!message) return false;

    // The header as the book gave it: with its byte-order mark, for the
    // spreadsheets that look for one, as price writes it.
    std::string out = table.byteOrderMarked ? csv::byteOrderMark : "";
    for (size_t c = 0; c < table.columns.size(); ++c) out += (c ? "," : "") + csvField(table.columns[c]);
    out += ",price,spot_delta,gamma,theta,rho,d_alpha,d_beta,d_delta\n";
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto& v = rows[i].values;
        const double limit = rows[i].kind == LORVANE_OPTION_CALL ? v[upper] : v[lower];
        lorvane_greeks g{};
        const int status = greeks(v[S], v[K], v[T], v[r], v[q], v[alpha], v[beta], v[delta], v[mu], limit,
                                  rows[i].kind, &g);
        if (status != LORVANE_OK) {
            error = atLine(table.rows[i].line, message(status));
            return false;
        }
        std::string line;
        for (const auto& f : table.rows[i].fields) line += (line.empty() ? "" : ",") + csvField(f);
        for (double x : {g.price, g.delta, g.gamma, g.theta, g.rho, g.d_alpha, g.d_beta, g.d_delta})
            csv::appendNumber(line += ',', x);
        out += line + "\n";
    }
    return writeCommandOutput(target, out, error);
}

}  // namespace lorvane::tools
