// SPDX-License-Identifier: BSD-3-Clause
// The maximum-likelihood fit of the NIG law to a sample.
//
// The sample is first standardised, y = (x - mean) / sd, so that the
// iteration works on numbers of order one whatever the units (daily
// log-returns are of order 1e-2); the law scales with it exactly
// (alpha s, beta s, delta / s, (mu - mean) / s) and ln L by -n ln s.
//
// From the start (the sample's moments, or a law given), EM steps for the
// law as a normal variance-mean mixture (Karlis 2002): X = mu + beta Z +
// sqrt(Z) N, Z inverse Gaussian; the expectation step needs the means of
// E[Z | x] and E[1/Z | x], the maximisation step is in closed form, and
// every step raises the likelihood. EM creeps, so after a few of its steps
// Newton's method on the log-likelihood takes over, damped where the
// Hessian is not negative definite or the step would not raise the
// likelihood (Levenberg-Marquardt, scaled by the Hessian's diagonal; an EM
// step when no damping helps), until the relative gradient is below 1e-10
// with the Hessian negative definite.
//
// Samples whose likelihood has no maximum at a law are recognised: more
// than half of the values equal (the likelihood is unbounded towards a point
// mass there), or an iteration that climbs towards the normal law (delta
// gamma beyond 1e6 while the likelihood is still below the normal fit's,
// or beyond 1e8), or delta below 1e-10 sample deviations.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <new>
#include <vector>

#include "companion/distribution/nig_likelihood.h"
#include "lorvane_distribution.h"
#include "special/libm.h"

namespace lorvane {

namespace {

using detail::NigParameters;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double gradientGoal = 1e-10;
constexpr int maxIterations = 500;
constexpr int firstEmSteps = 3;
constexpr double normalLimit = 1e8;       // delta gamma beyond: no maximum at a law
constexpr double pointMassLimit = 1e-10;  // delta (standardised) below: likewise

lorvane_nig_fit_result failed(int status) noexcept {
    return {nan, nan, nan, nan, nan, nan, 0, 0, status};
}

bool isLaw(const NigParameters& p) noexcept {
    return std::isfinite(p.alpha) && std::isfinite(p.beta) && std::isfinite(p.delta) &&
           std::isfinite(p.mu) && p.alpha > std::fabs(p.beta) && p.delta > 0;
}

// The law whose mean, variance, skewness and excess kurtosis are the
// standardised sample's (0, 1, skew, kurtosis), with the kurtosis raised
// where it is too small for a law (it must exceed 5/3 skew^2).
NigParameters momentStart(const std::vector<double>& y) noexcept {
    const double n = static_cast<double>(y.size());
    double m3 = 0.0, m4 = 0.0;
    for (double v : y) {
        const double v2 = v * v;
        m3 += v2 * v;
        m4 += v2 * v2;
    }
    const double skew = m3 / n;
    const double skew2 = skew * skew;
    const double kurtosis = std::fmax(m4 / n - 3.0, std::fmax(2.0 * skew2, 0.3));
    const double ratio2 = skew2 / (3.0 * kurtosis - 4.0 * skew2);  // (beta / alpha)^2
    const double deltaGamma = 3.0 * (1.0 + 4.0 * ratio2) / kurtosis;
    const double deltaOverGamma = 1.0 - ratio2;  // variance (1 - (beta/alpha)^2), variance 1
    const double delta = std::sqrt(deltaGamma * deltaOverGamma);
    const double gamma = deltaGamma / delta;
    const double alpha = gamma / std::sqrt(1.0 - ratio2);
    const double beta = std::copysign(std::sqrt(ratio2), skew) * alpha;
    return {alpha, beta, delta, -delta * beta / gamma};
}

// One EM step from p; the closed-form maximisation of the complete-data
// likelihood given the conditional means of Z and 1/Z.
NigParameters emStep(const std::vector<double>& y, double sampleMean,
                     const NigParameters& p) noexcept {
    const detail::NigMixingMeans e = detail::nigMixingMeans(y.data(), y.size(), p);
    const double spread = e.inverseZ - 1.0 / e.z;  // >= 0 by Jensen's inequality
    const double delta = 1.0 / std::sqrt(spread);
    const double gamma = delta / e.z;
    const double beta = (e.xInverseZ - sampleMean * e.inverseZ) / (1.0 - e.z * e.inverseZ);
    const double mu = sampleMean - beta * e.z;
    return {std::sqrt(gamma * gamma + beta * beta), beta, delta, mu};
}

// Solves (-H + damping diag(scale)) step = g by Cholesky; false unless the
// matrix is positive definite. With no damping, Newton's step; with more,
// a step ever shorter and closer to the scaled gradient (Levenberg and
// Marquardt).
bool dampedNewtonStep(const detail::NigLikelihoodDerivatives& l, double damping,
                      const double (&scale)[4], double (&step)[4]) noexcept {
    double a[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) a[i][j] = -l.hessian[i][j];
    for (int i = 0; i < 4; ++i) a[i][i] += damping * scale[i];
    for (int j = 0; j < 4; ++j) {
        double diag = a[j][j];
        for (int k = 0; k < j; ++k) diag -= a[j][k] * a[j][k];
        if (!(diag > 0)) return false;
        a[j][j] = std::sqrt(diag);
        for (int i = j + 1; i < 4; ++i) {
            double v = a[i][j];
            for (int k = 0; k < j; ++k) v -= a[i][k] * a[j][k];
            a[i][j] = v / a[j][j];
        }
    }
    double w[4];
    for (int i = 0; i < 4; ++i) {
        double v = l.gradient[i];
        for (int k = 0; k < i; ++k) v -= a[i][k] * w[k];
        w[i] = v / a[i][i];
    }
    for (int i = 3; i >= 0; --i) {
        double v = w[i];
        for (int k = i + 1; k < 4; ++k) v -= a[k][i] * step[k];
        step[i] = v / a[i][i];
    }
    return true;
}

// max |scale_k dlnL/dtheta_k| / n, scales alpha, alpha, delta and the
// law's standard deviation: dimensionless and the same in any units.
double relativeGradient(const detail::NigLikelihoodDerivatives& l, const NigParameters& p,
                        double n) noexcept {
    const double gamma = std::sqrt((p.alpha - p.beta) * (p.alpha + p.beta));
    const double sd = std::sqrt(p.delta / gamma) * (p.alpha / gamma);
    const double scaled[4] = {p.alpha * l.gradient[0], p.alpha * l.gradient[1],
                              p.delta * l.gradient[2], sd * l.gradient[3]};
    double worst = 0.0;
    for (double v : scaled) worst = std::fmax(worst, std::fabs(v));
    return std::isfinite(worst) ? worst / n : HUGE_VAL;
}

NigParameters moved(const NigParameters& p, const double (&step)[4], double t) noexcept {
    return {p.alpha + t * step[0], p.beta + t * step[1], p.delta + t * step[2], p.mu + t * step[3]};
}

// Past this delta gamma (excess kurtosis below 3e-6) a likelihood still
// below the normal law's is taken to climb towards it.
bool towardsNormal(const NigParameters& p) noexcept {
    constexpr double nearNormal = 1e6;
    return p.delta * std::sqrt((p.alpha - p.beta) * (p.alpha + p.beta)) > nearNormal;
}

bool runaway(const NigParameters& p) noexcept {
    const double deltaGamma = p.delta * std::sqrt((p.alpha - p.beta) * (p.alpha + p.beta));
    return deltaGamma > normalLimit || p.delta < pointMassLimit;
}

// The largest share of the sample taken by one value. Above 1/2 the
// likelihood is unbounded: with mu at that value and delta -> 0, the k
// points there gain ln(1/delta) each and the others lose only ln(delta).
double mostCommonShare(const std::vector<double>& y) {
    std::vector<double> sorted(y);
    std::sort(sorted.begin(), sorted.end());
    size_t longest = 1, run = 1;
    for (size_t i = 1; i < sorted.size(); ++i) {
        run = sorted[i] == sorted[i - 1] ? run + 1 : 1;
        longest = std::max(longest, run);
    }
    return static_cast<double>(longest) / static_cast<double>(sorted.size());
}

// The normal law's maximum log-likelihood for the standardised sample
// (variance 1): the supremum of the NIG likelihood as delta gamma grows
// without bound with mean and variance held.
double normalLimitLogLikelihood(double n) noexcept {
    constexpr double logTwoPi = 1.8378770664093453;
    return -0.5 * n * (logTwoPi + 1.0);
}

// The iteration on the standardised sample y from start.
lorvane_nig_fit_result fitStandardised(const std::vector<double>& y, NigParameters p) noexcept {
    const double n = static_cast<double>(y.size());
    double sampleMean = 0.0;
    for (double v : y) sampleMean += v;
    sampleMean /= n;
    int iterations = 0;
    for (; iterations < firstEmSteps; ++iterations) {
        const NigParameters next = emStep(y, sampleMean, p);
        if (!isLaw(next)) break;
        p = next;
    }
    detail::NigLikelihoodDerivatives l = detail::nigLogLikelihoodDerivatives(y.data(), y.size(), p);
    double gradient = relativeGradient(l, p, n);
    bool maximum = false;
    const double normalLimitValue = normalLimitLogLikelihood(n);
    double damping = 0.0;
    while (iterations < maxIterations) {
        if (runaway(p) || (towardsNormal(p) && l.value <= normalLimitValue))
            return failed(LORVANE_NIG_FIT_NO_MAXIMUM);
        double step[4];
        const double none[4] = {0, 0, 0, 0};
        if (gradient < gradientGoal && dampedNewtonStep(l, 0.0, none, step)) {
            maximum = true;
            break;
        }
        ++iterations;
        // The damping scales with the Hessian's own diagonal.
        double scale[4];
        double largest = 0.0;
        for (int i = 0; i < 4; ++i) largest = std::fmax(largest, std::fabs(l.hessian[i][i]));
        for (int i = 0; i < 4; ++i)
            scale[i] = std::fmax(std::fabs(l.hessian[i][i]), 1e-12 * largest);
        NigParameters next = p;
        bool accepted = false;
        for (int attempt = 0; attempt < 40 && !accepted; ++attempt) {
            if (dampedNewtonStep(l, damping, scale, step)) {
                next = moved(p, step, 1.0);
                if (isLaw(next)) {
                    // Near the maximum the rise is below the likelihood's
                    // rounding: Newton's step is then taken on the
                    // quadratic model's word.
                    const double value = detail::nigLogLikelihood(y.data(), y.size(), next);
                    accepted = value >= l.value || (damping == 0.0 && gradient < 1e-6);
                }
            }
            if (accepted) {
                damping = damping < 1e-9 ? 0.0 : damping * 0.1;
            } else {
                damping = std::fmax(damping * 10.0, 1e-4);
            }
        }
        if (!accepted) {
            next = emStep(y, sampleMean, p);
            if (!isLaw(next)) break;
        }
        p = next;
        l = detail::nigLogLikelihoodDerivatives(y.data(), y.size(), p);
        gradient = relativeGradient(l, p, n);
    }
    const int status = maximum ? LORVANE_NIG_FIT_OK : LORVANE_NIG_FIT_NOT_CONVERGED;
    return {p.alpha, p.beta, p.delta, p.mu, l.value, gradient, iterations, maximum ? 1 : 0, status};
}

int fit(const double* x, size_t n, const NigParameters* start,
        lorvane_nig_fit_result* result) noexcept {
    if (result == nullptr) return LORVANE_NIG_FIT_BAD_ARGUMENT;
    const auto fail = [&](int status) {
        *result = failed(status);
        return status;
    };
    if (x == nullptr && n > 0) return fail(LORVANE_NIG_FIT_BAD_ARGUMENT);
    if (start != nullptr && !isLaw(*start)) return fail(LORVANE_NIG_FIT_BAD_ARGUMENT);
    if (n < 4) return fail(LORVANE_NIG_FIT_TOO_FEW_POINTS);
    double largest = 0.0;
    bool allEqual = true;
    for (size_t i = 0; i < n; ++i) {
        if (!std::isfinite(x[i])) return fail(LORVANE_NIG_FIT_NON_FINITE);
        largest = std::fmax(largest, std::fabs(x[i]));
        allEqual = allEqual && x[i] == x[0];
    }
    if (allEqual) return fail(LORVANE_NIG_FIT_ALL_EQUAL);

    std::vector<double> y;
    try {
        y.resize(n);
    } catch (const std::bad_alloc&) {
        return fail(LORVANE_NIG_FIT_OUT_OF_MEMORY);
    }
    // Standardise in two exact-as-possible stages: by the power of two of
    // the largest value (so neither tiny nor huge samples under- or
    // overflow in their sums), then by the mean and standard deviation.
    int exponent = 0;
    std::frexp(largest, &exponent);
    double mean = 0.0;
    for (size_t i = 0; i < n; ++i) {
        y[i] = std::ldexp(x[i], -exponent);
        mean += y[i];
    }
    mean /= static_cast<double>(n);
    double sumSquares = 0.0;
    for (size_t i = 0; i < n; ++i) {
        y[i] -= mean;
        sumSquares += y[i] * y[i];
    }
    const double spread = std::sqrt(sumSquares / static_cast<double>(n));
    for (size_t i = 0; i < n; ++i) y[i] /= spread;
    double commonShare;
    try {
        commonShare = mostCommonShare(y);
    } catch (const std::bad_alloc&) {
        return fail(LORVANE_NIG_FIT_OUT_OF_MEMORY);
    }
    if (commonShare > 0.5) return fail(LORVANE_NIG_FIT_NO_MAXIMUM);
    const double scale = std::ldexp(spread, exponent);
    const double logScale = detail::libm::log(spread) + exponent * 0.6931471805599453;
    mean = std::ldexp(mean, exponent);
    const NigParameters first =
        start != nullptr ? NigParameters{start->alpha * scale, start->beta * scale,
                                         start->delta / scale, (start->mu - mean) / scale}
                         : momentStart(y);
    lorvane_nig_fit_result r = fitStandardised(y, first);
    if (r.status >= 0) {
        r.alpha /= scale;
        r.beta /= scale;
        r.delta *= scale;
        r.mu = mean + r.mu * scale;
        r.log_likelihood -= static_cast<double>(n) * logScale;
    }
    *result = r;
    return r.status;
}

}  // namespace

lorvane_nig_fit_result nig_fit(const double* x, size_t n) noexcept {
    lorvane_nig_fit_result r;
    fit(x, n, nullptr, &r);
    return r;
}

lorvane_nig_fit_result nig_fit(const double* x, size_t n, double alpha, double beta, double delta,
                               double mu) noexcept {
    const NigParameters start{alpha, beta, delta, mu};
    lorvane_nig_fit_result r;
    fit(x, n, &start, &r);
    return r;
}

}  // namespace lorvane

extern "C" int LORVANE_CALL lorvane_nig_fit(const double* x, size_t n,
                                            lorvane_nig_fit_result* result) {
    return lorvane::fit(x, n, nullptr, result);
}

extern "C" int LORVANE_CALL lorvane_nig_fit_from(const double* x, size_t n, double alpha,
                                                 double beta, double delta, double mu,
                                                 lorvane_nig_fit_result* result) {
    const lorvane::NigParameters start{alpha, beta, delta, mu};
    return lorvane::fit(x, n, &start, result);
}

extern "C" const char* LORVANE_CALL lorvane_nig_fit_status_message(int status) {
    switch (status) {
        case LORVANE_NIG_FIT_OK:
            return "ok: the maximum of the likelihood";
        case LORVANE_NIG_FIT_NOT_CONVERGED:
            return "not converged: the best point reached";
        case LORVANE_NIG_FIT_TOO_FEW_POINTS:
            return "fewer than 4 values";
        case LORVANE_NIG_FIT_NON_FINITE:
            return "a value is NaN or infinite";
        case LORVANE_NIG_FIT_ALL_EQUAL:
            return "all values are equal";
        case LORVANE_NIG_FIT_NO_MAXIMUM:
            return "the likelihood has no maximum at a law (normal limit or point mass)";
        case LORVANE_NIG_FIT_OUT_OF_MEMORY:
            return "out of memory";
        case LORVANE_NIG_FIT_BAD_ARGUMENT:
            return "bad argument (null pointer or starting law)";
        default:
            return "unknown status";
    }
}
