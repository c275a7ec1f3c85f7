// SPDX-License-Identifier: BSD-3-Clause
// The derivatives of NIG masses in the law's parameters, as integrals of the
// density times its score.
#pragma once

namespace lorvane::detail {

// For the two laws of a price, the tilted law (beta + 1, index 0) and the
// law itself (beta, index 1), over [lower, upper], the integrals of
// f_b(x) d ln f_b(x) / d theta for theta = alpha, b, delta (the horizon's
// delta): the derivatives of the masses with mu and the limits held fixed.
struct NigScoreIntegrals {
    double alpha[2], tilt[2], delta[2];
};

NigScoreIntegrals nigScoreIntegrals(double alpha, double beta, double delta, double mu,
                                    double lower, double upper) noexcept;

// The density of NIG(alpha, beta, delta, mu) at x and its derivative in x.
struct NigDensitySlope {
    double value, slope;
};

NigDensitySlope nigDensityAndSlope(double x, double alpha, double beta, double delta,
                                   double mu) noexcept;

}  // namespace lorvane::detail
