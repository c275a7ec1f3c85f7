// SPDX-License-Identifier: BSD-3-Clause
// The mass that the NIG law (alpha, beta, delta, mu) gives to [lower, upper].
// Internal to the library: the call price and the tests use it, the module
// does not export it.
#pragma once

#include "nig/nig_peak.h"

namespace lorvane::detail {

// The integral of the NIG density from lower to upper by the
// double-exponential rule over the kernel, the density's constant factor
// applied once to the finished sum. A reversed interval gives the negated
// mass; alpha < |beta| gives NaN.
//
// Evaluated from separate factors unless one of them leaves the normal
// double range, or the result is not finite, for a law in its domain
// (alpha > |beta|, delta > 0, all finite) and finite limits; then over the
// same nodes with combined exponents (nig/nig_masses.h). Where
// nigIntervalSurelyNormal vouches for the kernel in advance the plain rule
// runs without checks per node; otherwise every node's factors are checked.
//
// Where the rule's first pass would step over the law's peak, the interval
// is cut there and each piece runs the rule (nigMassPieces).
double NIG_Prob_BS_style(double alpha, double beta, double delta, double mu, double lower,
                         double upper) noexcept;

// The two masses of a call price over [lower, upper]: P1 for the law tilted
// by e^x (beta + 1) and P2 for the law itself, over the pieces both share
// (nigCallPieces), in one walk of the rule that evaluates q and K1(alpha q)
// once per node for both (nig/nig_masses.h). Each is bit for bit the mass
// nigProbabilityOverPieces gives it alone over the same pieces.
struct NigMassPair {
    double tilted, law;
};

NigMassPair nigCallMasses(double alpha, double beta, double delta, double mu, double lower,
                          double upper) noexcept;

// The mass over the pieces of nig/nig_peak.h (one piece: the rule over
// the whole interval).
double nigProbabilityOverPieces(double alpha, double beta, double delta,
                                const NigMassPieces& pieces) noexcept;

// The same rule over the whole interval, never cut at the peak.
double nigProbabilityWhole(double alpha, double beta, double delta, double mu, double lower,
                           double upper) noexcept;

// The kernel K1(alpha q) e^(beta x) / q summed, times
// (alpha delta / pi) exp(delta gamma - beta mu). piecesNormal, if given,
// receives whether every kernel factor and the constant factor were normal
// doubles.
double nigProbabilityFromFactors(double alpha, double beta, double delta, double mu, double lower,
                                 double upper, bool* piecesNormal = nullptr) noexcept;

}  // namespace lorvane::detail
