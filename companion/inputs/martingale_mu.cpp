// SPDX-License-Identifier: BSD-3-Clause
// The martingale drift of the NIG law.
//
// E[e^X] = exp(mu + delta (gamma0 - gamma1)) per unit time, with
// gamma0 = sqrt(alpha^2 - beta^2) and gamma1 = sqrt(alpha^2 - (beta+1)^2);
// the discounted price is a martingale when this equals e^r. The difference
// gamma0 - gamma1 cancels badly for large alpha, so it is formed as
// (gamma0^2 - gamma1^2) / (gamma0 + gamma1) = (2 beta + 1) / (gamma0 + gamma1),
// and each square as a product of sum and difference, which neither
// overflows early nor loses digits when alpha is close to |beta|.
#include <cmath>

#include "lorvane_inputs.h"
#include "nig/nig_law.h"

namespace lorvane {

double martingale_mu(double r, double alpha, double beta, double delta) noexcept {
    const double gamma0 = detail::nigGamma(alpha, beta);
    const double beta1 = beta + 1.0;
    const double gamma1 = detail::nigGamma(alpha, beta1);
    return r - delta * ((beta + beta1) / (gamma0 + gamma1));
}

}  // namespace lorvane

extern "C" double LORVANE_CALL lorvane_martingale_mu(double r, double alpha, double beta, double delta) {
    return lorvane::martingale_mu(r, alpha, beta, delta);
}
