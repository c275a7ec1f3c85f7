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
// every step raises the likelihood. EM creeps near the maximum, so once
// the Hessian is negative definite, Newton steps on the log-likelihood take
// over (with the step halved until the likelihood rises, and an EM step
// whenever Newton's would not), until the relative gradient is below
// 1e-10.
//
// Degenerate samples whose likelihood has no maximum at a law are
// recognised as they run away: delta gamma beyond 1e8 (the normal limit,
// excess kurtosis below 3e-8) or delta below 1e-10 sample deviations (a
// point mass).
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
constexpr double normalLimit = 1e8;      // delta gamma beyond: no maximum at a law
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
NigParameters emStep(const std::vector<double>& y, double sampleMean, const NigParameters& p) noexcept {
    const detail::NigMixingMeans e = detail::nigMixingMeans(y.data(), y.size(), p);
    const double spread = e.inverseZ - 1.0 / e.z;  // >= 0 by Jensen's inequality
    const double delta = 1.0 / std::sqrt(spread);
    const double gamma = delta / e.z;
    const double beta = (e.xInverseZ - sampleMean * e.inverseZ) / (1.0 - e.z * e.inverseZ);
    const double mu = sampleMean - beta * e.z;
    return {std::sqrt(gamma * gamma + beta * beta), beta, delta, mu};
}

// Solves H step = -g by Cholesky of -H; false unless -H is positive
// definite.
bool newtonStep(const detail::NigLikelihoodDerivatives& l, double (&step)[4]) noexcept {
    double a[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) a[i][j] = -l.hessian[i][j];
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

bool runaway(const NigParameters& p) noexcept {
    const double deltaGamma = p.delta * std::sqrt((p.alpha - p.beta) * (p.alpha + p.beta));
    return deltaGamma > normalLimit || p.delta < pointMassLimit;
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
    while (iterations < maxIterations) {
        if (runaway(p)) return failed(LORVANE_NIG_FIT_NO_MAXIMUM);
        double step[4];
        const bool concave = newtonStep(l, step);
        if (concave && gradient < gradientGoal) {
            maximum = true;
            break;
        }
        ++iterations;
        NigParameters next = p;
        bool accepted = false;
        if (concave) {
            // Near the maximum the rise is below the likelihood's rounding:
            // a full step is then taken on the quadratic model's word.
            for (double t = 1.0; t > 1e-3 && !accepted; t *= 0.5) {
                next = moved(p, step, t);
                if (!isLaw(next)) continue;
                const double value = detail::nigLogLikelihood(y.data(), y.size(), next);
                accepted = value >= l.value || (t == 1.0 && gradient < 1e-6);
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

int fit(const double* x, size_t n, const NigParameters* start, lorvane_nig_fit_result* result) noexcept {
    if (result == nullptr) return LORVANE_NIG_FIT_BAD_ARGUMENT;
    const auto fail = [&](int status) {
        *result = failed(status);
        return status;
    };
    if (x == nullptr && n > 0) return fail(LORVANE_NIG_FIT_BAD_ARGUMENT);
    if (start != nullptr && !isLaw(*start)) return fail(LORVANE_NIG_FIT_BAD_ARGUMENT);
    if (n < 4) return fail(LORVANE_NIG_FIT_TOO_FEW_POINTS);
    double mean = 0.0;
    for (size_t i = 0; i < n; ++i) {
        if (!std::isfinite(x[i])) return fail(LORVANE_NIG_FIT_NON_FINITE);
        mean += x[i];
    }
    mean /= static_cast<double>(n);
    double sumSquares = 0.0;
    bool allEqual = true;
    for (size_t i = 0; i < n; ++i) {
        const double v = x[i] - mean;
        sumSquares += v * v;
        allEqual = allEqual && x[i] == x[0];
    }
    if (allEqual) return fail(LORVANE_NIG_FIT_ALL_EQUAL);
    const double scale = std::sqrt(sumSquares / static_cast<double>(n));
    if (!(scale > 0 && std::isfinite(scale))) return fail(LORVANE_NIG_FIT_NON_FINITE);

    std::vector<double> y;
    try {
        y.resize(n);
    } catch (const std::bad_alloc&) {
        return fail(LORVANE_NIG_FIT_OUT_OF_MEMORY);
    }
    for (size_t i = 0; i < n; ++i) y[i] = (x[i] - mean) / scale;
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
        r.log_likelihood -= static_cast<double>(n) * detail::libm::log(scale);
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

extern "C" const char* lorvane_nig_fit_status_message(int status) {
    switch (status) {
        case LORVANE_NIG_FIT_OK: return "ok: the maximum of the likelihood";
        case LORVANE_NIG_FIT_NOT_CONVERGED: return "not converged: the best point reached";
        case LORVANE_NIG_FIT_TOO_FEW_POINTS: return "fewer than 4 values";
        case LORVANE_NIG_FIT_NON_FINITE: return "a value is NaN or infinite";
        case LORVANE_NIG_FIT_ALL_EQUAL: return "all values are equal";
        case LORVANE_NIG_FIT_NO_MAXIMUM:
            return "the likelihood has no maximum at a law (normal limit or point mass)";
        case LORVANE_NIG_FIT_OUT_OF_MEMORY: return "out of memory";
        case LORVANE_NIG_FIT_BAD_ARGUMENT: return "bad argument (null pointer or starting law)";
        default: return "unknown status";
    }
}
