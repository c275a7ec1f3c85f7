// SPDX-License-Identifier: BSD-3-Clause
// Calls and puts under the NIG law with a continuous dividend yield.
//
// With k = ln(K/S), the call is S e^(-qT) P1 - K e^(-rT) P2 over [k, upper]
// and the put K e^(-rT) P2 - S e^(-qT) P1 over [lower, k], P1 the mass of
// the tilted law (beta + 1) and P2 of the law itself, both from one walk of
// the rule (nigCallMasses). The call's arithmetic is the module's call with
// S replaced by S e^(-qT), which is S itself when q = 0 (e^(-0) = 1), so the
// call with q = 0 is NIG_Call_BS_style's double.
//
// An empty interval (k at or beyond the limit) is worth 0: the law leaves
// at most the tail mass there, and the rule over a reversed interval would
// give the negated mass instead.
#include "companion/options/nig_option_price.h"

#include <cmath>
#include <limits>

#include "companion/options/option_inputs.h"
#include "nig/nig_probability.h"
#include "special/libm.h"

namespace lorvane::detail {

NigOptionPrice nigOptionPrice(bool call, double S, double K, double T, double r, double q,
                              double alpha, double beta, double delta, double mu,
                              double limit) noexcept {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    if (!optionInputsInDomain(S, K, T, r, q, alpha, beta, delta, mu)) return {nan, nan, nan, nan, nan};
    mu = resolvedDrift(r, q, alpha, beta, delta, mu);
    if (!locationInRange(mu, T)) return {nan, mu, nan, nan, nan};
    limit = resolvedLimit(call, alpha, beta, delta, mu, T, limit);
    const double k = libm::log(K / S);
    if (!(limit == limit)) return {nan, mu, limit, nan, nan};
    if (call ? !(k < limit) : !(limit < k)) return {0.0, mu, limit, 0.0, 0.0};
    const double lower = call ? k : limit, upper = call ? limit : k;
    const NigMassPair p = nigCallMasses(alpha, beta, T * delta, T * mu, lower, upper);
    const double forward = S * libm::exp(-(T * q));  // S e^(-qT)
    const double strike = p.law * libm::exp(-(T * r));
    const double price = call ? p.tilted * forward - strike * K : strike * K - p.tilted * forward;
    return {price, mu, limit, p.tilted, p.law};
}

}  // namespace lorvane::detail

namespace lorvane {

double nig_call(double S, double K, double T, double r, double q, double alpha, double beta,
                double delta, double mu, double upper) noexcept {
    return detail::nigOptionPrice(true, S, K, T, r, q, alpha, beta, delta, mu, upper).price;
}

double nig_put(double S, double K, double T, double r, double q, double alpha, double beta,
               double delta, double mu, double lower) noexcept {
    return detail::nigOptionPrice(false, S, K, T, r, q, alpha, beta, delta, mu, lower).price;
}

}  // namespace lorvane

extern "C" double LORVANE_CALL lorvane_nig_call(double S, double K, double T, double r, double q,
                                                double alpha, double beta, double delta, double mu,
                                                double upper) {
    return lorvane::nig_call(S, K, T, r, q, alpha, beta, delta, mu, upper);
}

extern "C" double LORVANE_CALL lorvane_nig_put(double S, double K, double T, double r, double q,
                                               double alpha, double beta, double delta, double mu,
                                               double lower) {
    return lorvane::nig_put(S, K, T, r, q, alpha, beta, delta, mu, lower);
}
