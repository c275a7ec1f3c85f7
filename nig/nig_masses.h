// SPDX-License-Identifier: BSD-3-Clause
// The masses of NIG laws that differ only in beta, over the same interval,
// in one walk of the double-exponential rule.
//
// The two masses of a call price (beta + 1, then beta) share alpha, delta, mu
// and the interval, so their nodes coincide; at a node they differ only in
// the factor exp(beta x) of the kernel K1(alpha q) exp(beta x) / q, while q
// and K1(alpha q), the dearest part, are the same. One walk evaluates those
// once per node and gives each mass the digits the rule gives it alone:
// each keeps its own sums, bound, walk ends and passes (nig/double_exponential.h).
//
// How a mass is evaluated is decided in two steps, both read here:
//
//   split     nigMassPieces / nigCallPieces (nig/nig_peak.h): the interval
//             as a whole, or two pieces that meet at the law's peak when the
//             rule's first pass would step over it (nigMassesOverPieces);
//
// then, for each piece, planMass:
//
//   combined  the law is in its domain but its constant factor
//             exp(delta gamma - beta mu) is not a normal double: the rule
//             runs over the kernel with combined exponents (nig/nig_scaled.h);
//   plain     a few comparisons vouch that every kernel factor at every node
//             will be a normal double: the plain kernel, nothing checked;
//   checked   the law is in its domain and nothing vouches: the plain kernel
//             with every factor watched; at the first factor out of range
//             the mass stops its walk and takes the combined exponents;
//   plain     otherwise (a law outside its domain, infinite limits): the
//             plain arithmetic's NaN or infinity is the answer.
//
// A plain or checked mass whose result is not finite, for a law in its
// domain, also takes the combined exponents. Masses on the plain kernel
// share one walk, masses on the combined exponents another.
#pragma once

#include <cmath>

#include "nig/double_exponential.h"
#include "nig/nig_kernel.h"
#include "nig/nig_peak.h"
#include "nig/nig_range_guard.h"
#include "nig/nig_scaled.h"
#include "special/bessel_k1.h"
#include "special/bessel_k1_scaled.h"
#include "special/libm.h"

namespace lorvane::detail {

// Counts the work of the walks, for benchmarks; the library counts nothing.
struct IgnoreWork {
    void besselEvaluation() const noexcept {}
    void kernelEvaluation() const noexcept {}
};

enum class MassRoute { plain, checked, combined };

struct MassPlan {
    MassRoute route;
    bool inDomain;  // a law in its domain, finite limits
    double level;   // exp(delta gamma - beta mu)
};

inline MassPlan planMass(double alpha, double beta, double delta, double mu, double lower,
                         double upper) noexcept {
    const double level = nigLevelFactor(alpha, beta, delta, mu);
    const bool inDomain =
        nigLawInDomain(alpha, beta, delta, mu) && std::isfinite(lower) && std::isfinite(upper);
    if (inDomain && !isNormalDouble(level)) return {MassRoute::combined, inDomain, level};
    if (!inDomain || nigIntervalSurelyNormal(alpha, beta, delta, mu, lower, upper))
        return {MassRoute::plain, inDomain, level};
    return {MassRoute::checked, inDomain, level};
}

// The plain kernels of N laws at one node: q and K1(alpha q) once, then
// exp(beta x) and the kernel for each law wanted. A checked law asks the
// rule to stop at its first factor out of range.
template <int N, class Work>
struct PlainKernels {
    double alpha, delta, mu;
    const double* betas;
    FunctionSet checked;  // the laws whose factors are watched
    const Work& work;
    FunctionSet stops{};

    // The tilts of both nodes first, then both nodes' distances and K1
    // values, which are independent and overlap, with no call in between
    // for the common regions of K1.
    void pair(double xLow, double xHigh, FunctionSet wanted, double* low, double* high) {
        double tiltLow[N] = {}, tiltHigh[N] = {};
        for (int i = 0; i < N; ++i) {
            if (!wanted.contains(i)) continue;
            tiltLow[i] = libm::exp(xLow * betas[i]);
            tiltHigh[i] = libm::exp(xHigh * betas[i]);
        }
        const NigDistance rLow = nigDistance(alpha, delta, mu, xLow);
        const NigDistance rHigh = nigDistance(alpha, delta, mu, xHigh);
        const double kLow = besselK1(rLow.z);
        const double kHigh = besselK1(rHigh.z);
        work.besselEvaluation();
        work.besselEvaluation();
        kernels(rLow.q, kLow, tiltLow, wanted, low);
        kernels(rHigh.q, kHigh, tiltHigh, wanted, high);
    }

    void operator()(double x, FunctionSet wanted, double* values) {
        double tilts[N] = {};
        for (int i = 0; i < N; ++i)
            if (wanted.contains(i)) tilts[i] = libm::exp(x * betas[i]);
        const NigDistance r = nigDistance(alpha, delta, mu, x);
        const double k = besselK1(r.z);
        work.besselEvaluation();
        kernels(r.q, k, tilts, wanted, values);
    }

    void kernels(double q, double k, const double* tilts, FunctionSet wanted, double* values) {
        for (int i = 0; i < N; ++i) {
            if (!wanted.contains(i)) continue;
            work.kernelEvaluation();
            if (!checked.empty() && checked.contains(i)) {
                bool normal = true;
                values[i] = nigKernelFromFactors(k, tilts[i], q, PositiveNormalWatch{normal});
                if (!normal) stops.insert(i);
            } else {
                values[i] = nigKernelFromFactors(k, tilts[i], q, IgnoreFactors{});
            }
        }
    }

    FunctionSet stopRequests() const { return stops; }
};

// The combined-exponent kernels of N laws at one node, the density divided
// by alpha delta / pi: the distance and K1(z) e^z once, the exponent for
// each law wanted.
template <int N, class Work>
struct CombinedKernels {
    double alpha, delta, mu;
    const double* betas;
    const double* gammaSquared;
    const double* deltaGamma;
    const Work& work;

    void operator()(double x, FunctionSet wanted, double* values) const {
        const NigCombinedDistance r = nigCombinedDistance(alpha, delta, mu, x);
        work.besselEvaluation();
        for (int i = 0; i < N; ++i) {
            if (!wanted.contains(i)) continue;
            work.kernelEvaluation();
            values[i] = nigCombinedFromParts(
                r, nigDensityExcessExponent(alpha, betas[i], delta, gammaSquared[i], deltaGamma[i],
                                            r));
        }
    }
    void pair(double xLow, double xHigh, FunctionSet wanted, double* low, double* high) const {
        (*this)(xLow, wanted, low);
        (*this)(xHigh, wanted, high);
    }
    FunctionSet stopRequests() const { return {}; }
};

// The density's constant factor (alpha delta / pi) exp(delta gamma - beta mu),
// level being the exponential, applied once to the finished sum h * sum.
inline double massFromSum(double hSum, double level, double alpha, double delta) noexcept {
    return nigTimesNormalisingFactor(hSum * level, alpha, delta);
}

// The masses of (alpha, betas[i], delta, mu) over [lower, upper].
template <int N, class Work = IgnoreWork>
inline void nigMassesOverInterval(double alpha, const double (&betas)[N], double delta, double mu,
                                  double lower, double upper, double (&masses)[N],
                                  const Work& work = {}) noexcept {
    static_assert(N == 1 || N == 2, "one law, or a law and its tilt");
    MassPlan plans[N];
    FunctionSet onPlain, checked, onCombined;
    for (int i = 0; i < N; ++i) {
        plans[i] = planMass(alpha, betas[i], delta, mu, lower, upper);
        if (plans[i].route == MassRoute::combined)
            onCombined.insert(i);
        else
            onPlain.insert(i);
        if (plans[i].route == MassRoute::checked) checked.insert(i);
    }

    if (!onPlain.empty()) {
        double walked[N];
        int walking = 0;
        for (int i = 0; i < N; ++i)
            if (onPlain.contains(i)) walked[walking++] = betas[i];
        // The laws on the plain kernel, packed: member j of the packed set
        // is the j-th of them.
        FunctionSet packedChecked;
        for (int i = 0, j = 0; i < N; ++i)
            if (onPlain.contains(i)) {
                if (checked.contains(i)) packedChecked.insert(j);
                ++j;
            }
        const auto finish = [&](const auto& sums) {
            for (int i = 0, j = 0; i < N; ++i) {
                if (!onPlain.contains(i)) continue;
                const double mass = massFromSum(sums.stepTimesSum[j], plans[i].level, alpha, delta);
                if (sums.stopped[j] || (!std::isfinite(mass) && plans[i].inDomain))
                    onCombined.insert(i);
                else
                    masses[i] = mass;
                ++j;
            }
        };
        if (walking == 1) {
            finish(doubleExponentialSums<1>(
                PlainKernels<1, Work>{alpha, delta, mu, walked, packedChecked, work}, lower,
                upper));
        } else {
            finish(doubleExponentialSums<N>(
                PlainKernels<N, Work>{alpha, delta, mu, walked, packedChecked, work}, lower,
                upper));
        }
    }

    if (!onCombined.empty()) {
        double walked[N], gammaSquared[N], deltaGamma[N];
        int walking = 0;
        for (int i = 0; i < N; ++i) {
            if (!onCombined.contains(i)) continue;
            walked[walking] = betas[i];
            gammaSquared[walking] = nigGammaSquared(alpha, betas[i]);
            deltaGamma[walking] = delta * std::sqrt(gammaSquared[walking]);
            ++walking;
        }
        const auto finish = [&](const auto& sums) {
            for (int i = 0, j = 0; i < N; ++i)
                if (onCombined.contains(i))
                    masses[i] = nigTimesNormalisingFactor(sums.stepTimesSum[j++], alpha, delta);
        };
        if (walking == 1) {
            finish(doubleExponentialSums<1>(
                CombinedKernels<1, Work>{alpha, delta, mu, walked, gammaSquared, deltaGamma, work},
                lower, upper));
        } else {
            finish(doubleExponentialSums<N>(
                CombinedKernels<N, Work>{alpha, delta, mu, walked, gammaSquared, deltaGamma, work},
                lower, upper));
        }
    }
}

// The masses over the pieces of nig/nig_peak.h: the interval, or two pieces
// that meet at the peak, summed in increasing order and negated for a
// reversed interval.
template <int N, class Work = IgnoreWork>
inline void nigMassesOverPieces(double alpha, const double (&betas)[N], double delta,
                                const NigMassPieces& pieces, double (&masses)[N],
                                const Work& work = {}) noexcept {
    nigMassesOverInterval(alpha, betas, delta, pieces.mu, pieces.ends[0], pieces.ends[1], masses,
                          work);
    if (pieces.count == 1) return;
    double upperPiece[N];
    nigMassesOverInterval(alpha, betas, delta, pieces.mu, pieces.ends[1], pieces.ends[2],
                          upperPiece, work);
    for (int i = 0; i < N; ++i) {
        const double mass = masses[i] + upperPiece[i];
        masses[i] = pieces.reversed ? -mass : mass;
    }
}

}  // namespace lorvane::detail
