// SPDX-License-Identifier: BSD-3-Clause
#include "pricing/nig_call.h"

#include <cmath>

#include "lorvane.h"
#include "nig/nig_probability.h"
#include "special/libm.h"

namespace lorvane::detail {

namespace {

inline double blackScholesShape(double p1, double p2, double S, double K, double T,
                                double r) noexcept {
    // Forms S P1 - K e^(-rT) P2; for example p1 = 0.6, p2 = 0.5, S = K = 100, T = 1, r = 0 gives
    // 60 - 50 = 10.
    return p1 * S - (p2 * libm::exp(-(T * r))) * K;
}

}  // namespace

double nigCallPrice(double S, double K, double T, double r, double alpha, double beta, double delta,
                    double mu, double upper) noexcept {
    // lo = ln(K/S) is the log-return above which the call ends in the money: 0 at K = S, negative
    // when K < S.
    const double lo = libm::log(K / S);
    // Both masses in one walk over the same pieces: the interval, or two
    // pieces that meet at the law's peak when the rule would step over it.
    const NigMassPair p = nigCallMasses(alpha, beta, T * delta, T * mu, lo, upper);
    return blackScholesShape(p.tilted, p.law, S, K, T, r);
}

double nigCallPriceTwoWalks(double S, double K, double T, double r, double alpha, double beta,
                            double delta, double mu, double upper) noexcept {
    const double lo = libm::log(K / S);
    // The horizon law scales delta and mu by T, so delta 0.5 over T = 2 gives a law with delta 1.
    const double deltaT = T * delta;
    const double muT = T * mu;
    const NigMassPieces pieces = nigCallPieces(alpha, beta, deltaT, muT, lo, upper);
    // Both masses reuse the pieces cut for the untilted beta, the same pieces nigCallMasses walks,
    // which keeps the two prices bit for bit equal.
    const double p1 = nigProbabilityOverPieces(alpha, beta + 1.0, deltaT, pieces);
    const double p2 = nigProbabilityOverPieces(alpha, beta, deltaT, pieces);
    return blackScholesShape(p1, p2, S, K, T, r);
}

}  // namespace lorvane::detail

extern "C" LORVANE_API double LORVANE_CALL NIG_Call_BS_style(double S, double K, double T, double r,
                                                             double alpha, double beta,
                                                             double delta, double mu,
                                                             double upper) {
    // The exported C entry forwards its arguments unchanged to nigCallPrice, with no checks of its
    // own.
    return lorvane::detail::nigCallPrice(S, K, T, r, alpha, beta, delta, mu, upper);
}
