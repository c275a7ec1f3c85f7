// SPDX-License-Identifier: BSD-3-Clause
// The score integrals of NIG masses, in one walk of the double-exponential
// rule over the nodes and pieces of the price's masses.
//
// With d = x - mu, q = sqrt(d^2 + delta^2), z = alpha q, gamma_b =
// sqrt(alpha^2 - b^2) and R = K0(z) / K1(z) (K1'(z) = -K0(z) - K1(z)/z),
// the log-density ln f_b = ln(alpha delta / pi) + delta gamma_b + b d +
// ln K1(z) - ln q has the derivatives
//
//   d/dalpha  delta alpha / gamma_b - q R
//   d/db      d - delta b / gamma_b
//   d/ddelta  1/delta + gamma_b - delta alpha R / q - 2 delta / q^2
//   d/dx      b - (d / q)(alpha R + 2 / q)
//
// The six integrands f_b times a score (two laws, three parameters) share
// the node, q, K1(z) e^z and R; each law adds one exponential (the density
// with combined exponents, nig/nig_scaled.h, which neither overflows nor
// underflows early). Each integral keeps its own sums, bound and passes
// (nig/double_exponential.h), so a sign change of the score inside the
// interval costs it nothing but the walk's absolute accuracy, about 1e-13
// of the integral of |f_b score|.
#include "companion/options/nig_score_integrals.h"

#include <cmath>

#include "companion/options/bessel_k0.h"
#include "nig/double_exponential.h"
#include "nig/nig_kernel.h"
#include "nig/nig_peak.h"
#include "nig/nig_scaled.h"

namespace lorvane::detail {

namespace {

struct ScoreIntegrand {
    double alpha, delta, mu;
    double betas[2], gammaSquared[2], gamma[2], deltaGamma[2];

    void operator()(double x, FunctionSet wanted, double* values) const {
        const NigCombinedDistance r = nigCombinedDistance(alpha, delta, mu, x);
        const double ratio = besselK0OverK1(r.z);
        const double scoreAlphaCommon = -r.q * ratio;
        const double scoreDeltaCommon =
            1.0 / delta - (delta * alpha) * ratio / r.q - 2.0 * delta / (r.q * r.q);
        for (int i = 0; i < 2; ++i) {
            if (!(wanted.contains(3 * i) || wanted.contains(3 * i + 1) || wanted.contains(3 * i + 2))) continue;
            const double f = nigCombinedFromParts(
                r, nigDensityExcessExponent(alpha, betas[i], delta, gammaSquared[i], deltaGamma[i],
                                            r));
            values[3 * i] = f * (delta * alpha / gamma[i] + scoreAlphaCommon);
            values[3 * i + 1] = f * (r.d - delta * betas[i] / gamma[i]);
            values[3 * i + 2] = f * (scoreDeltaCommon + gamma[i]);
        }
    }
    void pair(double xLow, double xHigh, FunctionSet wanted, double* low, double* high) const {
        (*this)(xLow, wanted, low);
        (*this)(xHigh, wanted, high);
    }
    FunctionSet stopRequests() const { return {}; }
};

void integrateOver(const ScoreIntegrand& f, double lower, double upper, double (&out)[6]) {
    const DoubleExponentialSums<6> sums = doubleExponentialSums<6>(f, lower, upper);
    for (int i = 0; i < 6; ++i) out[i] = ((sums.stepTimesSum[i] * f.alpha) * f.delta) * invPi;
}

}  // namespace

NigScoreIntegrals nigScoreIntegrals(double alpha, double beta, double delta, double mu,
                                    double lower, double upper) noexcept {
    const NigMassPieces pieces = nigCallPieces(alpha, beta, delta, mu, lower, upper);
    ScoreIntegrand f{alpha, delta, pieces.mu, {beta + 1.0, beta}, {}, {}, {}};
    for (int i = 0; i < 2; ++i) {
        f.gammaSquared[i] = nigGammaSquared(alpha, f.betas[i]);
        f.gamma[i] = std::sqrt(f.gammaSquared[i]);
        f.deltaGamma[i] = delta * f.gamma[i];
    }
    double total[6];
    integrateOver(f, pieces.ends[0], pieces.ends[1], total);
    if (pieces.count == 2) {
        double upperPiece[6];
        integrateOver(f, pieces.ends[1], pieces.ends[2], upperPiece);
        for (int i = 0; i < 6; ++i) {
            total[i] += upperPiece[i];
            if (pieces.reversed) total[i] = -total[i];
        }
    }
    NigScoreIntegrals out;
    for (int i = 0; i < 2; ++i) {
        out.alpha[i] = total[3 * i];
        out.tilt[i] = total[3 * i + 1];
        out.delta[i] = total[3 * i + 2];
    }
    return out;
}

NigDensitySlope nigDensityAndSlope(double x, double alpha, double beta, double delta,
                                   double mu) noexcept {
    const double value = nigScaledDensity(x, alpha, beta, delta, mu);
    const double d = x - mu;
    const double q = nigRadius(d, delta);
    const double ratio = besselK0OverK1(alpha * q);
    return {value, value * (beta - (d / q) * (alpha * ratio + 2.0 / q))};
}

}  // namespace lorvane::detail
