#include "pricing/nig_call.h"

#include <cmath>

#include "lorvane.h"
#include "nig/nig_probability.h"
#include "special/libm.h"

namespace lorvane::detail {

double nigCallPrice(double S, double K, double T, double r, double alpha, double beta, double delta,
                    double mu, double upper) noexcept {
    const double lo = libm::log(K / S);
    const double deltaT = T * delta;
    const double muT = T * mu;
    // Both masses over the same pieces: the interval, or two pieces that
    // meet at the law's peak when the rule would step over it.
    const NigMassPieces pieces = nigCallPieces(alpha, beta, deltaT, muT, lo, upper);
    const double p1 = nigProbabilityOverPieces(alpha, beta + 1.0, deltaT, pieces);
    const double p2 = nigProbabilityOverPieces(alpha, beta, deltaT, pieces);
    return p1 * S - (p2 * libm::exp(-(T * r))) * K;
}

}  // namespace lorvane::detail

extern "C" LORVANE_API double LORVANE_CALL NIG_Call_BS_style(double S, double K, double T, double r,
                                                             double alpha, double beta,
                                                             double delta, double mu,
                                                             double upper) {
    return lorvane::detail::nigCallPrice(S, K, T, r, alpha, beta, delta, mu, upper);
}
