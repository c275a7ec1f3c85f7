// SPDX-License-Identifier: BSD-3-Clause
#include "row_validation.h"

#include <cmath>

#include "cli/csv.h"
#include "lorvane_inputs.h"

namespace lorvane::tools {

namespace {

using csv::formatNumber;

// A value as the input wrote it.
std::string got(double value) { return "; got " + csv::formatShortest(value); }

// Fills problem and returns false, so each check can end with return fail(...).
bool fail(RowProblem& problem, const char* column, const std::string& why) {
    problem = {column, why};
    return false;
}

}  // namespace

// NaN and both infinities fail.
bool checkFinite(const char* column, double value, RowProblem& problem) {
    if (std::isfinite(value)) return true;
    return fail(problem, column, "must be a finite number" + got(value));
}

bool checkPositive(const char* column, double value, RowProblem& problem) {
    // Zero fails here but passes checkNonNegative, which is how a T of 0 is allowed.
    if (std::isfinite(value) && value > 0) return true;
    return fail(problem, column, "must be a finite number above 0" + got(value));
}

bool checkNonNegative(const char* column, double value, RowProblem& problem) {
    if (std::isfinite(value) && value >= 0) return true;
    return fail(problem, column, "must be a finite number not below 0" + got(value));
}

// Checks run in order (alpha finite, beta finite, delta above 0, then alpha above |beta|), and the
// first failure is the one reported. With alpha 1 and beta -1, 1 > 1 is false and alpha is blamed.
bool checkLaw(double alpha, double beta, double delta, RowProblem& problem) {
    if (!checkFinite("alpha", alpha, problem) || !checkFinite("beta", beta, problem) ||
        !checkPositive("delta", delta, problem))
        return false;
    if (alpha > std::fabs(beta)) return true;
    return fail(problem, "alpha",
                "must exceed |beta| = " + formatNumber(std::fabs(beta)) + " for a normal inverse Gaussian law" +
                    got(alpha));
}

bool checkPriceableLaw(double alpha, double beta, RowProblem& problem) {
    // Stricter than checkLaw when beta is above -1/2: alpha 2 with beta 1.5 passes checkLaw (2 >
    // 1.5) but fails here (2 > 2.5 is false).
    if (alpha > std::fabs(beta + 1)) return true;
    return fail(problem, "alpha",
                "must exceed |beta + 1| = " + formatNumber(std::fabs(beta + 1)) +
                    " for the underlying to have a finite mean" + got(alpha));
}

bool checkLocation(double mu, double T, bool muGiven, RowProblem& problem) {
    // With T of 0 the location is 0 and always passes.
    const double location = mu * T;
    if (std::fabs(location) <= maxLocation) return true;
    const std::string bound = "the law's location mu T must lie within +-" + formatNumber(maxLocation) +
                              " (e^(mu T) a finite double)";
    // A given mu is blamed as written; otherwise the drift comes from r - q, so the message blames
    // r.
    if (muGiven) return fail(problem, "mu", bound + "; got mu T = " + formatNumber(location));
    return fail(problem, "r",
                bound + "; the drift worked out for r - q, " + formatNumber(mu) + ", gives mu T = " +
                    formatNumber(location));
}

bool checkOptionRow(const std::array<double, 9>& v, bool muGiven, bool upperGiven, RowProblem& problem,
                    double q) {
    const double S = v[0], K = v[1], T = v[2], r = v[3], alpha = v[4], beta = v[5], delta = v[6], mu = v[7],
                 upper = v[8];
    if (!checkPositive("S", S, problem) || !checkPositive("K", K, problem) ||
        !checkNonNegative("T", T, problem) || !checkFinite("r", r, problem) ||
        !checkLaw(alpha, beta, delta, problem) || !checkPriceableLaw(alpha, beta, problem))
        return false;
    if (muGiven && !checkFinite("mu", mu, problem)) return false;
    // Without a given mu, the value checked is martingale_mu of r - q, the drift the pricer would
    // use.
    if (!checkLocation(muGiven ? mu : martingale_mu(r - q, alpha, beta, delta), T, muGiven, problem)) return false;
    if (!upperGiven) return true;
    if (!checkFinite("upper", upper, problem)) return false;
    // S and K have already passed as finite and above 0 by this point; S = K = 100 gives ln 1 = 0,
    // so upper must then be above 0.
    const double lower = std::log(K / S);
    if (upper > lower) return true;
    return fail(problem, "upper",
                "must lie above ln(K/S) = " + formatNumber(lower) + got(upper) +
                    " (the price integral would be empty or reversed)");
}

bool checkPutLower(double S, double K, double lower, RowProblem& problem) {
    if (!checkFinite("lower", lower, problem)) return false;
    const double strikeLog = std::log(K / S);
    // The bound is strict: a lower equal to ln(K/S) fails.
    if (lower < strikeLog) return true;
    return fail(problem, "lower",
                "must lie below ln(K/S) = " + formatNumber(strikeLog) + got(lower) +
                    " (the price integral would be empty or reversed)");
}

}  // namespace lorvane::tools
