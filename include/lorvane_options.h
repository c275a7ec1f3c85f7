/* SPDX-License-Identifier: BSD-3-Clause */
/*
 * European options under the NIG law beyond the module's call: calls and
 * puts with a continuous dividend yield, Greeks and the sensitivities to the
 * law's parameters, Black-Scholes prices and implied volatility, and
 * calibration of the law to a chain of quotes. Part of the companion
 * library (lorvane_companion.h).
 *
 * Units. Parameters of the law (alpha, beta, delta, mu) are per year; rates
 * r and dividend yields q are per year, continuously compounded; T is in
 * years; volatilities are fractions per square-root year (0.2 is 20 %).
 * The log-return ln(S_T / S) over the horizon T follows the NIG law
 * (alpha, beta, delta T, mu T).
 *
 * Prices. With k = ln(K/S), P1 the mass of the law tilted by e^x
 * (beta + 1) and P2 the mass of the law itself,
 *
 *   call = S e^(-qT) P1 - K e^(-rT) P2,   masses over [k, upper],
 *   put  = K e^(-rT) P2 - S e^(-qT) P1,   masses over [lower, k],
 *
 * each mass by the library's double-exponential rule, as in
 * NIG_Call_BS_style. With q = 0 the call is NIG_Call_BS_style's double,
 * bit for bit. The formula prices under the risk-neutral law when mu is the
 * martingale drift for r - q (lorvane_martingale_mu(r - q, ...)); any other
 * mu gives the formula's value all the same.
 *
 * Worked-out inputs. Pass NaN (C) or lorvane::worked_out (C++) for mu,
 * upper or lower and it is worked out:
 *   mu     lorvane_martingale_mu(r - q, alpha, beta, delta);
 *   upper  lorvane_safe_upper(alpha, beta, delta, mu, T, tail mass);
 *   lower  lorvane_safe_lower(alpha, beta, delta, mu, T, tail mass);
 * the tail mass being LORVANE_OPTIONS_TAIL_MASS (1e-12). Each limit costs
 * tens of microseconds; to price many strikes of one maturity, work the
 * limits out once and pass them.
 *
 * Parity. With both limits worked out at tail mass m (or any limits that
 * leave at most m of both laws beyond them),
 *   |call - put - (S e^(-qT) - K e^(-rT))| <= 2 m max(S e^(-qT), K e^(-rT))
 * plus the rule's error (about 1e-13 of the larger term): the cut
 * tails are the only difference between the truncated call and put.
 *
 * Accuracy. Prices and puts within 1e-10 relative + 1e-13 S of the
 * truncated formula over a market grid (one day to 30 years, strikes 10 %
 * to 1000 % of spot); Greeks and parameter sensitivities within 1e-8
 * relative + 1e-12 S of the exact derivatives of the same truncated
 * formula; implied volatility within 4 ulp(sigma) + ulp(price)/vega of the
 * volatility a price was rounded from (docs/options.md).
 *
 * Memory. Everything here is pure (no state, no I/O) and allocates nothing,
 * except lorvane_nig_calibrate, which allocates its working arrays (and
 * says so where declared). Out-of-domain input gives NaN, never a trap.
 *
 * On 32-bit x86 the scalar functions use the module's __stdcall convention
 * (LORVANE_CALL), so a spreadsheet declares them as it declares the
 * module's five.
 */
#ifndef LORVANE_OPTIONS_H
#define LORVANE_OPTIONS_H

#include <stddef.h>

#include "lorvane_companion_api.h"
#include "lorvane_inputs.h"

/* The tail mass at which worked-out limits are placed. */
#define LORVANE_OPTIONS_TAIL_MASS LORVANE_SAFE_UPPER_TOL

/* The largest |mu T| at which an option is priced: e^(mu T), the price's
 * median growth over the horizon, must be a finite double. */
#define LORVANE_OPTIONS_MAX_LOCATION 700.0

/* The kind of an option, wherever an argument `kind` appears. */
#define LORVANE_OPTION_CALL 0
#define LORVANE_OPTION_PUT 1

/* Why a function gave NaN or no fit (lorvane_status_message says it in
 * words). */
#define LORVANE_OK 0
#define LORVANE_BAD_INPUT 1          /* an argument NaN or outside its domain */
#define LORVANE_BELOW_INTRINSIC 2    /* price below max(forward intrinsic, 0) */
#define LORVANE_ABOVE_MAXIMUM 3      /* price at or above S e^(-qT) (call), K e^(-rT) (put) */
#define LORVANE_NO_CONVERGENCE 4     /* the fit did not meet its tolerances */
#define LORVANE_OUT_OF_MEMORY 5      /* the calibration could not allocate */

/* Which quantity a calibration fits. */
#define LORVANE_FIT_VOL 0            /* squared implied-volatility errors (default) */
#define LORVANE_FIT_PRICE 1          /* squared price errors */

#ifdef __cplusplus
extern "C" {
#endif

/* A short English sentence for a status code ("price below intrinsic
 * value", ...); a static string, never NULL. */
LORVANE_COMPANION_API const char* lorvane_status_message(int status);

/* ---------------------------------------------------------------------
 * Prices
 * ------------------------------------------------------------------- */

/* Call price S e^(-qT) P1 - K e^(-rT) P2, masses over [ln(K/S), upper].
 * mu and upper: NaN to work them out (see the top of this header).
 * NaN when S, K, T are not positive and finite, the law is outside
 * alpha > |beta|, alpha > |beta + 1|, delta > 0, or its location over the
 * horizon |mu T| (mu given or worked out) exceeds 700, where e^(mu T) is no
 * longer a finite double and no market is described. With q = 0 and mu,
 * upper given, exactly NIG_Call_BS_style(S, K, T, r, alpha, beta, delta,
 * mu, upper) wherever that holds. */
LORVANE_COMPANION_API double LORVANE_CALL lorvane_nig_call(double S, double K, double T, double r,
                                                           double q, double alpha, double beta,
                                                           double delta, double mu, double upper);

/* Put price K e^(-rT) P2 - S e^(-qT) P1, masses over [lower, ln(K/S)].
 * mu and lower: NaN to work them out. NaN as for the call. */
LORVANE_COMPANION_API double LORVANE_CALL lorvane_nig_put(double S, double K, double T, double r,
                                                          double q, double alpha, double beta,
                                                          double delta, double mu, double lower);

/* The largest lower limit below which both the horizon law
 * NIG(alpha, beta, delta T, mu T) and its tilted law (beta + 1) leave a
 * mass of at most tol: the mirror image of lorvane_safe_upper (the law
 * itself has the heavier left tail of the two). Found on its safe side to
 * the same accuracy, at the same cost. NaN unless alpha > |beta|,
 * alpha > |beta + 1|, delta T > 0, all finite, and 0 < tol < 1. */
LORVANE_COMPANION_API double LORVANE_CALL lorvane_safe_lower(double alpha, double beta, double delta,
                                                             double mu, double T, double tol);

/* ---------------------------------------------------------------------
 * Greeks and parameter sensitivities
 *
 * Derivatives of the price formula above (call or put, by kind), exact up
 * to the rule's error:
 *
 *   delta    dV/dS                 per unit of spot
 *   gamma    d2V/dS2               per unit of spot, squared
 *   theta    -dV/dT                per year (divide by 365 for a calendar day)
 *   rho      dV/dr                 per unit of rate (divide by 100 for 1 %)
 *   d_alpha, d_beta, d_delta       dV/dalpha, dV/dbeta, dV/ddelta
 *
 * Held fixed: every other argument, and the limits of integration (upper
 * or lower, given or worked out; they are log-returns, so they do not move
 * with S or K, and moving them with T, r or the law changes the price by
 * at most about the tail mass). mu given is held fixed; mu worked out
 * (NaN) follows its arguments: rho then includes dmu/dr = 1, and d_alpha,
 * d_beta, d_delta include the drift's dependence on the law, which is what
 * a calibration under the martingale condition needs.
 *
 * Delta and gamma come from the masses and the density at k = ln(K/S)
 * (no finite differences); theta, rho and the parameter sensitivities
 * from the densities at the limits and from the differentiated integrand,
 * summed in one walk of the rule over the same nodes as the masses.
 * Costs about four prices.
 * ------------------------------------------------------------------- */

typedef struct lorvane_greeks {
    double price;
    double delta, gamma, theta, rho;
    double d_alpha, d_beta, d_delta;
} lorvane_greeks;

/* Fills *out (every field NaN on bad input) and returns LORVANE_OK, or
 * LORVANE_BAD_INPUT when an argument is outside its domain (as for the
 * prices, or kind not LORVANE_OPTION_CALL / LORVANE_OPTION_PUT). limit is
 * upper for a call, lower for a put; NaN works it out, as does mu = NaN. */
LORVANE_COMPANION_API int lorvane_nig_greeks(double S, double K, double T, double r, double q,
                                                double alpha, double beta, double delta, double mu,
                                                double limit, int kind, lorvane_greeks* out);

/* One Greek each, for callers that take one double back (spreadsheets).
 * Each costs what lorvane_nig_greeks costs. NaN on bad input. */
LORVANE_COMPANION_API double LORVANE_CALL lorvane_nig_delta(double S, double K, double T, double r,
                                                            double q, double alpha, double beta,
                                                            double delta, double mu, double limit,
                                                            int kind);
LORVANE_COMPANION_API double LORVANE_CALL lorvane_nig_gamma(double S, double K, double T, double r,
                                                            double q, double alpha, double beta,
                                                            double delta, double mu, double limit,
                                                            int kind);
LORVANE_COMPANION_API double LORVANE_CALL lorvane_nig_theta(double S, double K, double T, double r,
                                                            double q, double alpha, double beta,
                                                            double delta, double mu, double limit,
                                                            int kind);
LORVANE_COMPANION_API double LORVANE_CALL lorvane_nig_rho(double S, double K, double T, double r,
                                                          double q, double alpha, double beta,
                                                          double delta, double mu, double limit,
                                                          int kind);
LORVANE_COMPANION_API double LORVANE_CALL lorvane_nig_d_alpha(double S, double K, double T, double r,
                                                              double q, double alpha, double beta,
                                                              double delta, double mu, double limit,
                                                              int kind);
LORVANE_COMPANION_API double LORVANE_CALL lorvane_nig_d_beta(double S, double K, double T, double r,
                                                             double q, double alpha, double beta,
                                                             double delta, double mu, double limit,
                                                             int kind);
LORVANE_COMPANION_API double LORVANE_CALL lorvane_nig_d_delta(double S, double K, double T, double r,
                                                              double q, double alpha, double beta,
                                                              double delta, double mu, double limit,
                                                              int kind);

/* ---------------------------------------------------------------------
 * Black-Scholes price and implied volatility
 * ------------------------------------------------------------------- */

/* Black-Scholes price of a call or put (kind) with volatility sigma,
 * computed in normalised form (the intrinsic value plus the part out of
 * the money, which keeps its relative accuracy however small): within
 * 6 + 2 h^2 ulp of the exact value, h = ln(F/K) / (sigma sqrt(T)) the
 * distance from the money in standard deviations (6 ulp near the money,
 * about 100 at 10 standard deviations). sigma = 0 gives the discounted
 * intrinsic value. NaN when S, K, T are not positive and finite, sigma is
 * negative or NaN, or kind is unknown. */
LORVANE_COMPANION_API double LORVANE_CALL lorvane_bs_price(double S, double K, double T, double r,
                                                           double q, double sigma, int kind);

/* Black-Scholes vega dV/dsigma (the same for calls and puts). NaN as for
 * lorvane_bs_price. */
LORVANE_COMPANION_API double LORVANE_CALL lorvane_bs_vega(double S, double K, double T, double r,
                                                          double q, double sigma);

/* The Black-Scholes volatility at which a call or put (kind) on spot S with
 * dividend yield q, strike K, maturity T and rate r is worth price.
 * Rational initial guess and Householder steps on the normalised Black
 * function (Jaeckel, "Let's be rational", 2015); for a price rounded from
 * sigma, |result - sigma| <= 4 ulp(sigma) + ulp(price)/vega for
 * |ln(F/K)| up to 10 standard deviations, sigma from 0.1 % to 500 % and T
 * from one day. A price equal to the intrinsic value max(+-(S e^(-qT) -
 * K e^(-rT)), 0) (to within its rounding) gives 0. NaN when the price lies
 * outside the no-arbitrage bounds (below intrinsic, or at or above
 * S e^(-qT) for a call, K e^(-rT) for a put), or an argument is NaN or
 * outside its domain; lorvane_bs_implied_vol_status says which. */
LORVANE_COMPANION_API double LORVANE_CALL lorvane_bs_implied_vol(double price, double S, double K,
                                                                 double T, double r, double q,
                                                                 int kind);

/* Why lorvane_bs_implied_vol gives NaN for these arguments: LORVANE_OK,
 * LORVANE_BAD_INPUT, LORVANE_BELOW_INTRINSIC or LORVANE_ABOVE_MAXIMUM. */
LORVANE_COMPANION_API int LORVANE_CALL lorvane_bs_implied_vol_status(double price, double S,
                                                                     double K, double T, double r,
                                                                     double q, int kind);

/* ---------------------------------------------------------------------
 * Calibration of (alpha, beta, delta) to a chain of quotes
 * ------------------------------------------------------------------- */

/* One quote. Give either price or vol and set the other to NaN (when both
 * are given, vol is used). */
typedef struct lorvane_quote {
    double T;       /* maturity in years, > 0 */
    double K;       /* strike, > 0 */
    int kind;       /* LORVANE_OPTION_CALL or LORVANE_OPTION_PUT */
    double price;   /* quoted price, or NaN */
    double vol;     /* quoted Black-Scholes implied volatility (fraction), or NaN */
    double weight;  /* weight of the quote's squared error, >= 0; NaN means 1 */
} lorvane_quote;

/* How to fit. A zero-filled struct (or a NULL pointer) means the defaults. */
typedef struct lorvane_calibration_settings {
    int target;            /* LORVANE_FIT_VOL (default) or LORVANE_FIT_PRICE */
    int start_count;       /* rows of starts; 0: the built-in starting points */
    const double* starts;  /* start_count rows (alpha, beta, delta), each in the domain */
    int max_iterations;    /* Levenberg-Marquardt iterations per start; 0: 200 */
    double tail_mass;      /* where the limits are placed; 0: LORVANE_OPTIONS_TAIL_MASS */
} lorvane_calibration_settings;

typedef struct lorvane_calibration_result {
    double alpha, beta, delta;  /* the fitted law, per year */
    double mu;                  /* its martingale drift for r - q */
    double rmse;       /* sqrt(sum w e^2 / sum w) of the errors e: in volatility
                          (a fraction: 0.01 is one vol point) or in price */
    int iterations;    /* iterations of the start that gave the fit */
    int total_iterations; /* over all starts */
    int converged;     /* 1 when that start met the solver's tolerances */
    int best_start;    /* index of that start */
    int status;        /* LORVANE_OK, LORVANE_NO_CONVERGENCE (a fit is still
                          returned), or why there is none: LORVANE_BAD_INPUT,
                          LORVANE_BELOW_INTRINSIC, LORVANE_ABOVE_MAXIMUM,
                          LORVANE_OUT_OF_MEMORY */
    long bad_quote;    /* index of the first quote that is invalid or violates
                          the no-arbitrage bounds, else -1 */
} lorvane_calibration_result;

/* Fits (alpha, beta, delta) to count quotes for spot S, rate r and
 * dividend yield q, mu following the martingale condition, by
 * Levenberg-Marquardt (Eigen) on the analytic Jacobian (vega-scaled price
 * sensitivities for volatility errors) from several starting points; the
 * domain alpha > |beta|, alpha > |beta + 1|, delta > 0 is kept by the
 * parametrisation alpha = 1/2 + e^a, beta = e^a tanh(b) - 1/2,
 * delta = e^c. Returns the status (also in result->status) and fills
 * *result; residuals, if not NULL, receives count errors model - quote (in
 * volatility or price, unweighted). A quote with a price outside the
 * no-arbitrage bounds, or an invalid quote (also one whose |(r - q) T|
 * exceeds 700, which no law prices), stops the fit before it starts: its
 * index is in result->bad_quote and the status says why. Fewer than three
 * quotes of positive weight cannot determine the three parameters:
 * LORVANE_BAD_INPUT with bad_quote -1.
 *
 * ALLOCATES: memory proportional to count (freed before it returns); the
 * only function here that does. Thread-safe; no I/O. */
LORVANE_COMPANION_API int lorvane_nig_calibrate(const lorvane_quote* quotes, size_t count, double S,
                                                double r, double q,
                                                const lorvane_calibration_settings* settings,
                                                double* residuals,
                                                lorvane_calibration_result* result);

#ifdef __cplusplus
}

#include <limits>
#include <vector>

namespace lorvane {

/* Pass for mu, upper or lower to have it worked out. */
inline constexpr double worked_out = std::numeric_limits<double>::quiet_NaN();

enum class OptionKind : int { call = LORVANE_OPTION_CALL, put = LORVANE_OPTION_PUT };

using Greeks = lorvane_greeks;
using Quote = lorvane_quote;
using CalibrationSettings = lorvane_calibration_settings;

/* The same functions for C++ callers. */
LORVANE_COMPANION_API double nig_call(double S, double K, double T, double r, double q, double alpha,
                                      double beta, double delta, double mu = worked_out,
                                      double upper = worked_out) noexcept;
LORVANE_COMPANION_API double nig_put(double S, double K, double T, double r, double q, double alpha,
                                     double beta, double delta, double mu = worked_out,
                                     double lower = worked_out) noexcept;
LORVANE_COMPANION_API double safe_lower(double alpha, double beta, double delta, double mu, double T,
                                        double tol = LORVANE_OPTIONS_TAIL_MASS) noexcept;

/* Every field NaN on bad input. */
LORVANE_COMPANION_API Greeks nig_greeks(OptionKind kind, double S, double K, double T, double r,
                                           double q, double alpha, double beta, double delta,
                                           double mu = worked_out,
                                           double limit = worked_out) noexcept;

LORVANE_COMPANION_API double bs_price(OptionKind kind, double S, double K, double T, double r,
                                      double q, double sigma) noexcept;
LORVANE_COMPANION_API double bs_vega(double S, double K, double T, double r, double q,
                                     double sigma) noexcept;
/* status, if not null, receives the LORVANE_* code (LORVANE_OK for a
 * number). */
LORVANE_COMPANION_API double bs_implied_vol(OptionKind kind, double price, double S, double K,
                                            double T, double r, double q,
                                            int* status = nullptr) noexcept;

struct CalibrationResult {
    lorvane_calibration_result fit;
    std::vector<double> residuals;  /* one per quote, model - quote */
};

/* Allocates; throws std::bad_alloc only (the C function reports
 * LORVANE_OUT_OF_MEMORY instead). */
LORVANE_COMPANION_API CalibrationResult nig_calibrate(const std::vector<Quote>& quotes, double S,
                                                      double r, double q = 0.0,
                                                      const CalibrationSettings& settings = {});

}  /* namespace lorvane */
#endif

#endif /* LORVANE_OPTIONS_H */
