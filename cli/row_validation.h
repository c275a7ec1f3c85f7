// SPDX-License-Identifier: BSD-3-Clause
// Whether the numbers of a row describe an option that can exist, so that a
// command refuses an impossible row instead of computing a plausible number
// from it. Each check names the column at fault and says why in words a
// user can act on; "column: why" is the message.
#pragma once

#include <array>
#include <string>

#include "lorvane_options.h"

namespace lorvane::tools {

struct RowProblem {
    std::string column;
    std::string why;

    std::string text() const { return column + ": " + why; }
};

// One value: finite; finite and above zero; finite and not below zero.
bool checkFinite(const char* column, double value, RowProblem& problem);
bool checkPositive(const char* column, double value, RowProblem& problem);
bool checkNonNegative(const char* column, double value, RowProblem& problem);

// A normal inverse Gaussian law: alpha, beta finite, alpha > |beta| and
// delta > 0 (mu is checked on its own, where the command reads one).
bool checkLaw(double alpha, double beta, double delta, RowProblem& problem);

// A law under which e^X has a mean, as a call price needs: alpha > |beta + 1|.
bool checkPriceableLaw(double alpha, double beta, RowProblem& problem);

// The law's location over the horizon, mu T, given (column mu) or worked
// out as the martingale drift for r - q (column r): e^(mu T), the price's
// median growth, must be a finite double, |mu T| <= maxLocation. Beyond,
// the row describes no market, and the doubles near mu T are too coarse to
// place the strike in the law (a rate of 1e10 a year would give a finite,
// wrong price).
inline constexpr double maxLocation = LORVANE_OPTIONS_MAX_LOCATION;
bool checkLocation(double mu, double T, bool muGiven, RowProblem& problem);

// A row of the book pricer, in the order of optionColumns (S, K, T, r,
// alpha, beta, delta, mu, upper), with its dividend yield q; mu and upper
// are checked only where the row gives them (muGiven, upperGiven), the
// others being worked out. A given upper must be finite and above ln(K/S),
// or the price integral would be empty or reversed.
bool checkOptionRow(const std::array<double, 9>& values, bool muGiven, bool upperGiven,
                    RowProblem& problem, double q = 0);

// A put's given lower limit: finite and below ln(K/S), or the put's price
// integral would be empty or reversed.
bool checkPutLower(double S, double K, double lower, RowProblem& problem);

}  // namespace lorvane::tools
