// SPDX-License-Identifier: BSD-3-Clause
#include "nig/nig_probability.h"

#include <cmath>

#include "nig/double_exponential.h"
#include "nig/nig_kernel.h"
#include "nig/nig_masses.h"
#include "nig/nig_peak.h"
#include "nig/nig_scaled.h"

namespace lorvane::detail {

double nigProbabilityFromFactors(double alpha, double beta, double delta, double mu, double lower,
                                 double upper, bool* piecesNormal) noexcept {
    bool normal = true;
    const auto kernel = [&](double x) { return nigKernel(alpha, beta, delta, mu, x, normal); };
    const DoubleExponentialSum integral = doubleExponentialSum(kernel, lower, upper);
    // The law's constant factor is formed once, outside the nodes, and massFromSum applies it to
    // the finished sum together with alpha and delta.
    const double level = nigLevelFactor(alpha, beta, delta, mu);
    // A null piecesNormal skips the report; otherwise it is true only when every node left normal
    // set and the level factor is itself a normal double.
    if (piecesNormal) *piecesNormal = normal && isNormalDouble(level);
    return massFromSum(integral.stepTimesSum, level, alpha, delta);
}

double nigProbabilityWhole(double alpha, double beta, double delta, double mu, double lower,
                           double upper) noexcept {
    // A one-element beta array lets the batched mass routine serve a single law; mass[0] is its
    // only result.
    const double betas[1] = {beta};
    double mass[1];
    nigMassesOverInterval(alpha, betas, delta, mu, lower, upper, mass);
    return mass[0];
}

double nigProbabilityOverPieces(double alpha, double beta, double delta,
                                const NigMassPieces& pieces) noexcept {
    const double betas[1] = {beta};
    double mass[1];
    nigMassesOverPieces(alpha, betas, delta, pieces, mass);
    return mass[0];
}

NigMassPair nigCallMasses(double alpha, double beta, double delta, double mu, double lower,
                          double upper) noexcept {
    // Index 0 is the tilted law (beta + 1) and index 1 the law itself, matching the {tilted, law}
    // order of the returned pair; both use the same pieces from nigCallPieces.
    const double betas[2] = {beta + 1.0, beta};
    double masses[2];
    nigMassesOverPieces(alpha, betas, delta, nigCallPieces(alpha, beta, delta, mu, lower, upper),
                        masses);
    return {masses[0], masses[1]};
}

double NIG_Prob_BS_style(double alpha, double beta, double delta, double mu, double lower,
                         double upper) noexcept {
    // The pieces cut the interval at the peak only when the rule's first pass would step over it,
    // otherwise they hold the whole interval.
    return nigProbabilityOverPieces(alpha, beta, delta,
                                    nigMassPieces(alpha, beta, delta, mu, lower, upper));
}

}  // namespace lorvane::detail
