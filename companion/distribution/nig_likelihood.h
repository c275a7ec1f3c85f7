// SPDX-License-Identifier: BSD-3-Clause
// The NIG log-likelihood of a sample with its gradient and Hessian in the
// parameters (alpha, beta, delta, mu), and the conditional moments of the
// law's mixing variable, for the maximum-likelihood fit.
//
// Per point, with d = x - mu, q = sqrt(d^2 + delta^2), z = alpha q,
// gamma = sqrt(alpha^2 - beta^2):
//
//   ln f = ln(alpha delta / pi) + delta gamma + beta d - ln q + ln K1(z),
//
// and -d ln K1 / dz = R + 1/z with R = K0(z) / K1(z) (bessel_k0_k1_ratio.h),
// whose derivative is R^2 + R/z - 1 - 1/z^2.
#pragma once

#include <cstddef>

namespace lorvane::detail {

struct NigParameters {
    double alpha, beta, delta, mu;
};

// Sum of ln f over the sample; NaN for a law outside the domain.
double nigLogLikelihood(const double* x, std::size_t n, const NigParameters& law) noexcept;

// The log-likelihood, its gradient and its Hessian (symmetric, all 16
// entries set), in the order alpha, beta, delta, mu.
struct NigLikelihoodDerivatives {
    double value;
    double gradient[4];
    double hessian[4][4];
};

NigLikelihoodDerivatives nigLogLikelihoodDerivatives(const double* x, std::size_t n,
                                                     const NigParameters& law) noexcept;

// The means over the sample of E[Z | x] and E[1/Z | x] for the mixing
// variable Z (inverse Gaussian; Z | x is generalised inverse Gaussian with
// index -1), and of x E[1/Z | x]: the expectation step of EM.
struct NigMixingMeans {
    double z, inverseZ, xInverseZ;
};

NigMixingMeans nigMixingMeans(const double* x, std::size_t n, const NigParameters& law) noexcept;

}  // namespace lorvane::detail
