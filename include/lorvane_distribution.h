/* SPDX-License-Identifier: BSD-3-Clause */
/*
 * The NIG law NIG(alpha, beta, delta, mu) as a distribution: density,
 * distribution function, quantiles, moments, value-at-risk and expected
 * shortfall, and a maximum-likelihood fit. Part of the companion library.
 *
 * The law. X ~ NIG(alpha, beta, delta, mu) has the density
 *
 *   f(x) = (alpha delta / pi) exp(delta gamma + beta (x - mu)) K1(alpha q) / q,
 *   q = sqrt((x - mu)^2 + delta^2),  gamma = sqrt(alpha^2 - beta^2),
 *
 * alpha the tail heaviness, beta the skew, delta the scale, mu the location,
 * in the units of x (a log-return: alpha and beta per unit of log-return,
 * delta and mu in log-return). scipy.stats.norminvgauss(a, b, loc, scale) is
 * the same law with a = alpha delta, b = beta delta, loc = mu, scale = delta.
 *
 * The domain. A law is alpha > |beta|, delta > 0, all four finite. Every
 * function below returns NaN for a law outside it, and for a NaN point or
 * probability; the four parameters always come in the order alpha, beta,
 * delta, mu, after the point or probability.
 *
 * Purity. Every scalar function is pure: doubles in, one double out, no
 * state, no allocation, no I/O, safe from any number of threads. Only the
 * fit allocates (see there). On 32-bit x86 the functions use the module's
 * __stdcall convention (LORVANE_CALL), so a spreadsheet declares them as it
 * declares the module's five.
 *
 * Accuracy, checked against mpmath at 40 digits (docs/distribution.md):
 *   cdf, sf      within 1e-13 of themselves (1e-15 delta gamma where the
 *                law's exponent delta gamma exceeds 100) wherever the value
 *                is at least 1e-290: each tail is integrated from its own
 *                side, so sf keeps its digits where cdf rounds to 1, and
 *                cdf where sf does. Below about 1e-300 the values fall
 *                gracefully to 0 (no false NaN, never negative).
 *   ppf, isf     cdf(ppf(p)) = p (sf(isf(p)) = p) within 1e-13 of p, or
 *                within 4 pdf(x) ulp(x) / p where the spacing of doubles at
 *                the quantile x allows no better.
 *   ES           within 1e-12 of itself.
 */
#ifndef LORVANE_DISTRIBUTION_H
#define LORVANE_DISTRIBUTION_H

#include <stddef.h>

#include "lorvane_companion_api.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Density ---------------------------------------------------------- */

/* The density f(x), from the combined exponent (as pdfNIG where that is
 * normal, within about 1e-15 of itself); 0 where it lies below the double
 * range, never NaN or infinite for a law (0 at x = +-infinity). */
LORVANE_COMPANION_API double LORVANE_CALL lorvane_nig_pdf(double x, double alpha, double beta,
                                                          double delta, double mu);

/* ln f(x), formed from the combined exponent, so it stays finite (and
 * accurate to about 1e-15 of ln f's magnitude, or 1e-15 absolute near
 * ln f = 0) far beyond where f underflows; -infinity at x = +-infinity. */
LORVANE_COMPANION_API double LORVANE_CALL lorvane_nig_logpdf(double x, double alpha, double beta,
                                                             double delta, double mu);

/* ---- Distribution function -------------------------------------------- */

/* P(X <= x). 0 at x = -infinity, 1 at +infinity. */
LORVANE_COMPANION_API double LORVANE_CALL lorvane_nig_cdf(double x, double alpha, double beta,
                                                          double delta, double mu);

/* The survival function P(X > x) = 1 - cdf(x), computed from the upper tail
 * itself (never as 1 - cdf), so it keeps its relative accuracy down to
 * 1e-290 and below. 1 at x = -infinity, 0 at +infinity. */
LORVANE_COMPANION_API double LORVANE_CALL lorvane_nig_sf(double x, double alpha, double beta,
                                                         double delta, double mu);

/* ---- Quantiles --------------------------------------------------------- */

/* The quantile x with cdf(x) = p, 0 <= p <= 1: -infinity at p = 0,
 * +infinity at p = 1, NaN outside [0, 1]. Found from the lower tail for
 * p <= 1/2 and from the upper tail (as isf(1 - p)) above, so tiny p keep
 * their digits; a p above 1/2 carries only the absolute precision of a
 * double near 1, so for upper-tail quantiles call isf. */
LORVANE_COMPANION_API double LORVANE_CALL lorvane_nig_ppf(double p, double alpha, double beta,
                                                          double delta, double mu);

/* The upper quantile x with sf(x) = p, 0 <= p <= 1: +infinity at p = 0,
 * -infinity at p = 1, NaN outside [0, 1]. */
LORVANE_COMPANION_API double LORVANE_CALL lorvane_nig_isf(double p, double alpha, double beta,
                                                          double delta, double mu);

/* ---- Moments (closed forms; mu enters only the mean) ------------------ */

/* E[X] = mu + delta beta / gamma. */
LORVANE_COMPANION_API double LORVANE_CALL lorvane_nig_mean(double alpha, double beta, double delta,
                                                           double mu);

/* Var[X] = delta alpha^2 / gamma^3. */
LORVANE_COMPANION_API double LORVANE_CALL lorvane_nig_variance(double alpha, double beta,
                                                               double delta, double mu);

/* The skewness 3 beta / (alpha sqrt(delta gamma)). */
LORVANE_COMPANION_API double LORVANE_CALL lorvane_nig_skewness(double alpha, double beta,
                                                               double delta, double mu);

/* The excess kurtosis 3 (1 + 4 beta^2 / alpha^2) / (delta gamma) (0 for the
 * normal law). */
LORVANE_COMPANION_API double LORVANE_CALL lorvane_nig_excess_kurtosis(double alpha, double beta,
                                                                      double delta, double mu);

/* ---- Risk measures of the lower tail ----------------------------------- */

/* The value-at-risk at level p, 0 < p < 1 (p = 0.01 for the 99 % VaR), of
 * the return X: VaR_p = -ppf(p), a loss stated as a positive number when the
 * p-quantile is negative. NaN outside (0, 1). */
LORVANE_COMPANION_API double LORVANE_CALL lorvane_nig_value_at_risk(double p, double alpha,
                                                                    double beta, double delta,
                                                                    double mu);

/* The expected shortfall at level p, 0 < p < 1: ES_p = -E[X | X <= ppf(p)],
 * the mean loss in the worst fraction p of outcomes; ES_p >= VaR_p. Formed
 * as VaR_p + (1/p) times the integral over the lower tail of (q - x) f(x),
 * q = ppf(p), whose integrand has one sign, so it keeps its relative
 * accuracy (1e-12) for every p. NaN outside (0, 1). */
LORVANE_COMPANION_API double LORVANE_CALL lorvane_nig_expected_shortfall(double p, double alpha,
                                                                         double beta, double delta,
                                                                         double mu);

/* ---- Maximum-likelihood fit ------------------------------------------- */

/* The outcome of a fit. The parameters are set (not NaN) for
 * LORVANE_NIG_FIT_OK and LORVANE_NIG_FIT_NOT_CONVERGED only; for every
 * other status they are NaN and log_likelihood is NaN. */
typedef enum lorvane_nig_fit_status {
    /* The maximum: the relative gradient of the log-likelihood is below
     * 1e-10 and the Hessian is negative definite. */
    LORVANE_NIG_FIT_OK = 0,
    /* The iteration limit came first: the parameters are the best point
     * reached (log_likelihood its value), not the maximum. Seen on tiny
     * samples (a handful of points) whose likelihood rises towards a limit
     * with |beta| -> alpha -> infinity. */
    LORVANE_NIG_FIT_NOT_CONVERGED = 1,
    /* Fewer than 4 values (the law has 4 parameters). */
    LORVANE_NIG_FIT_TOO_FEW_POINTS = -1,
    /* A value is NaN or infinite. */
    LORVANE_NIG_FIT_NON_FINITE = -2,
    /* All values are equal: no spread to fit. */
    LORVANE_NIG_FIT_ALL_EQUAL = -3,
    /* The likelihood has no maximum at a law: it keeps rising towards a
     * limit outside the domain, the normal law (delta gamma -> infinity,
     * for a sample with no excess kurtosis) or a point mass (delta -> 0,
     * for a sample with more than half of its values equal). */
    LORVANE_NIG_FIT_NO_MAXIMUM = -4,
    /* Memory for the working arrays could not be allocated. */
    LORVANE_NIG_FIT_OUT_OF_MEMORY = -5,
    /* A null pointer for the sample (with n > 0) or for the result, or a
     * starting law outside the domain. */
    LORVANE_NIG_FIT_BAD_ARGUMENT = -6
} lorvane_nig_fit_status;

typedef struct lorvane_nig_fit_result {
    double alpha, beta, delta, mu; /* the fitted law */
    double log_likelihood;         /* sum of ln f(x_i) at the fitted law */
    double relative_gradient;      /* max_k |s_k d lnL / d theta_k| / n at the
                                      fitted law, theta = (alpha, beta, delta,
                                      mu) and scales s = (alpha, alpha, delta,
                                      the law's standard deviation): the same
                                      in any units; below 1e-10 at the
                                      maximum */
    int iterations;                /* EM steps plus Newton steps taken */
    int converged;                 /* 1 for LORVANE_NIG_FIT_OK, else 0 */
    int status;                    /* a lorvane_nig_fit_status */
} lorvane_nig_fit_result;

/* Fits the law to the sample x[0], ..., x[n - 1] (log-returns, in the units
 * of the parameters) by maximum likelihood: from the sample's moments, the
 * EM algorithm of the law as a normal variance-mean mixture, then Newton's
 * method on the log-likelihood until the relative gradient is below 1e-10.
 * Writes the outcome to *result and returns its status.
 *
 * Allocates: two working arrays of n doubles (the standardised sample and a
 * sorted copy), freed before it returns (the only functions of this header
 * that allocate). Thread-safe; the sample is not modified. About 1 to 3 ms
 * for 2000 daily returns (docs/distribution.md). */
LORVANE_COMPANION_API int LORVANE_CALL lorvane_nig_fit(const double* x, size_t n,
                                                       lorvane_nig_fit_result* result);

/* The same fit started from the law (alpha, beta, delta, mu) instead of the
 * sample's moments (LORVANE_NIG_FIT_BAD_ARGUMENT when that is not a law).
 * Allocates as lorvane_nig_fit does. */
LORVANE_COMPANION_API int LORVANE_CALL lorvane_nig_fit_from(const double* x, size_t n,
                                                            double alpha, double beta,
                                                            double delta, double mu,
                                                            lorvane_nig_fit_result* result);

/* The log-likelihood sum of ln f(x_i) of the law for the sample; NaN for a
 * law outside the domain or a NaN value, -infinity when a value is
 * infinite, 0 for n = 0. Pure, no allocation. */
LORVANE_COMPANION_API double LORVANE_CALL lorvane_nig_log_likelihood(const double* x, size_t n,
                                                                     double alpha, double beta,
                                                                     double delta, double mu);

/* A short English description of a fit status ("ok", "fewer than 4
 * values", ...), a static string; "unknown status" for any other value. */
LORVANE_COMPANION_API const char* LORVANE_CALL lorvane_nig_fit_status_message(int status);

#ifdef __cplusplus
}

namespace lorvane {

/* The same functions for C++ callers (same arguments, same results). */
LORVANE_COMPANION_API double nig_pdf(double x, double alpha, double beta, double delta,
                                     double mu = 0.0) noexcept;
LORVANE_COMPANION_API double nig_logpdf(double x, double alpha, double beta, double delta,
                                        double mu = 0.0) noexcept;
LORVANE_COMPANION_API double nig_cdf(double x, double alpha, double beta, double delta,
                                     double mu = 0.0) noexcept;
LORVANE_COMPANION_API double nig_sf(double x, double alpha, double beta, double delta,
                                    double mu = 0.0) noexcept;
LORVANE_COMPANION_API double nig_ppf(double p, double alpha, double beta, double delta,
                                     double mu = 0.0) noexcept;
LORVANE_COMPANION_API double nig_isf(double p, double alpha, double beta, double delta,
                                     double mu = 0.0) noexcept;
LORVANE_COMPANION_API double nig_mean(double alpha, double beta, double delta,
                                      double mu = 0.0) noexcept;
LORVANE_COMPANION_API double nig_variance(double alpha, double beta, double delta,
                                          double mu = 0.0) noexcept;
LORVANE_COMPANION_API double nig_skewness(double alpha, double beta, double delta,
                                          double mu = 0.0) noexcept;
LORVANE_COMPANION_API double nig_excess_kurtosis(double alpha, double beta, double delta,
                                                 double mu = 0.0) noexcept;
LORVANE_COMPANION_API double nig_value_at_risk(double p, double alpha, double beta, double delta,
                                               double mu = 0.0) noexcept;
LORVANE_COMPANION_API double nig_expected_shortfall(double p, double alpha, double beta,
                                                    double delta, double mu = 0.0) noexcept;

/* The fit (allocates; see lorvane_nig_fit). The status is in result.status. */
LORVANE_COMPANION_API lorvane_nig_fit_result nig_fit(const double* x, size_t n) noexcept;
LORVANE_COMPANION_API lorvane_nig_fit_result nig_fit(const double* x, size_t n, double alpha,
                                                     double beta, double delta,
                                                     double mu) noexcept;
LORVANE_COMPANION_API double nig_log_likelihood(const double* x, size_t n, double alpha,
                                                double beta, double delta,
                                                double mu = 0.0) noexcept;

}  /* namespace lorvane */
#endif

#endif /* LORVANE_DISTRIBUTION_H */
