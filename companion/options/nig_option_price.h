// SPDX-License-Identifier: BSD-3-Clause
// Calls and puts under the NIG law with a dividend yield (internal entry,
// which also reports the drift and limit it worked out).
#pragma once

namespace lorvane::detail {

struct NigOptionPrice {
    double price;
    double mu;     // the drift used
    double limit;  // the limit used (upper for a call, lower for a put)
    double tilted, law;  // the masses P1 and P2
};

// call: S e^(-qT) P1 - K e^(-rT) P2 over [ln(K/S), limit];
// put:  K e^(-rT) P2 - S e^(-qT) P1 over [limit, ln(K/S)].
// mu and limit NaN: worked out. NaN price outside the domain.
NigOptionPrice nigOptionPrice(bool call, double S, double K, double T, double r, double q,
                              double alpha, double beta, double delta, double mu,
                              double limit) noexcept;

}  // namespace lorvane::detail

#include "lorvane_options.h"

namespace lorvane::detail {

// Price, Greeks and parameter sensitivities (nig_greeks.cpp); every field
// NaN outside the domain, every field 0 for an empty interval.
Greeks nigGreeks(bool call, double S, double K, double T, double r, double q, double alpha,
                 double beta, double delta, double mu, double limit) noexcept;

}  // namespace lorvane::detail
