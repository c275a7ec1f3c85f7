// SPDX-License-Identifier: BSD-3-Clause
// The arguments a caller may leave to the library, worked out, and the
// domain every option function shares.
#pragma once

#include <cmath>
#include <limits>

#include "lorvane_inputs.h"
#include "lorvane_options.h"

namespace lorvane::detail {

// S, K and T positive and finite, r and q finite, and a law whose tilt is a
// law too: alpha > |beta|, alpha > |beta + 1|, delta > 0, all finite. A
// given mu must be finite; NaN asks for it to be worked out.
inline bool optionInputsInDomain(double S, double K, double T, double r, double q, double alpha,
                                 double beta, double delta, double mu) noexcept {
    const auto positive = [](double v) { return v > 0 && std::isfinite(v); };
    return positive(S) && positive(K) && positive(T) && std::isfinite(r) && std::isfinite(q) &&
           std::isfinite(alpha) && std::isfinite(beta) && positive(delta) &&
           alpha > std::fabs(beta) && alpha > std::fabs(beta + 1.0) && !std::isinf(mu);
}

// The law's location over the horizon, mu T, within which an option is
// priced: e^(mu T), the price's median growth, must be a finite double.
// Beyond, the inputs describe no market, and the doubles near mu T are too
// coarse to place the strike in the law (a rate of 1e10 a year would give
// a finite, wrong price): NaN instead.
inline constexpr double maxLocation = LORVANE_OPTIONS_MAX_LOCATION;

inline bool locationInRange(double mu, double T) noexcept { return std::fabs(mu * T) <= maxLocation; }

// The drift: as given, or the martingale drift for r - q.
inline double resolvedDrift(double r, double q, double alpha, double beta, double delta,
                            double mu) noexcept {
    return std::isnan(mu) ? martingale_mu(r - q, alpha, beta, delta) : mu;
}

// The limit of a call (upper) or a put (lower): as given, or placed where
// both laws leave at most LORVANE_OPTIONS_TAIL_MASS beyond it. An infinite
// limit is not a limit the rule can take: NaN.
inline double resolvedLimit(bool call, double alpha, double beta, double delta, double mu, double T,
                            double limit) noexcept {
    if (std::isinf(limit)) return std::numeric_limits<double>::quiet_NaN();
    if (!std::isnan(limit)) return limit;
    return call ? safe_upper(alpha, beta, delta, mu, T, LORVANE_OPTIONS_TAIL_MASS)
                : safe_lower(alpha, beta, delta, mu, T, LORVANE_OPTIONS_TAIL_MASS);
}

}  // namespace lorvane::detail
