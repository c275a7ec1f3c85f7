// SPDX-License-Identifier: BSD-3-Clause
#include "companion/distribution/nig_likelihood.h"

#include <cmath>
#include <limits>

#include "companion/distribution/bessel_k0_k1_ratio.h"
#include "nig/nig_kernel.h"
#include "nig/nig_scaled.h"
#include "special/bessel_k1_scaled.h"
#include "special/libm.h"

namespace lorvane::detail {

namespace {

bool inDomain(const NigParameters& p) noexcept {
    return nigLawInDomain(p.alpha, p.beta, p.delta, p.mu) && std::isfinite(p.beta);
}

}  // namespace

double nigLogLikelihood(const double* x, std::size_t n, const NigParameters& p) noexcept {
    if (!inDomain(p)) return std::numeric_limits<double>::quiet_NaN();
    const double gammaSquared = nigGammaSquared(p.alpha, p.beta);
    const double deltaGamma = p.delta * std::sqrt(gammaSquared);
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const NigCombinedDistance r = nigCombinedDistance(p.alpha, p.delta, p.mu, x[i]);
        // ln f = ln(alpha delta / pi) - g + ln(K1(z) e^z) - ln q.
        const double g =
            -nigDensityExcessExponent(p.alpha, p.beta, p.delta, gammaSquared, deltaGamma, r);
        sum += (libm::log(r.scaledK1) - libm::log(r.q)) - g;
    }
    return sum + static_cast<double>(n) * libm::log((p.alpha * p.delta) * invPi);
}

NigLikelihoodDerivatives nigLogLikelihoodDerivatives(const double* x, std::size_t n,
                                                     const NigParameters& p) noexcept {
    enum { A, B, D, M };
    const double alpha = p.alpha, beta = p.beta, delta = p.delta;
    const double gammaSquared = nigGammaSquared(alpha, beta);
    const double gamma = std::sqrt(gammaSquared);
    NigLikelihoodDerivatives out{};
    out.value = nigLogLikelihood(x, n, p);
    double g[4] = {0, 0, 0, 0};
    double h[4][4] = {};
    for (std::size_t i = 0; i < n; ++i) {
        const double d = x[i] - p.mu;
        const double q = nigRadius(d, delta);
        const double z = alpha * q;
        const double ratio = besselK0K1Ratio(z);
        const double rho = ratio + 1.0 / z;  // -d ln K1 / dz
        const double rhoSlope = (ratio * ratio + ratio / z) - 1.0 - 1.0 / (z * z);
        const double invQ = 1.0 / q, invQ2 = invQ * invQ, invQ3 = invQ2 * invQ;
        // Derivatives of q and z.
        const double qD = delta * invQ, qM = -d * invQ;
        const double qDD = d * d * invQ3, qMM = delta * delta * invQ3, qDM = delta * d * invQ3;
        const double zA = q, zD = alpha * qD, zM = alpha * qM;
        // ln K1(z): gradient -rho z_a, Hessian -rho' z_a z_b - rho z_ab.
        const double zs[4] = {zA, 0.0, zD, zM};
        for (int a = 0; a < 4; ++a) {
            g[a] -= rho * zs[a];
            for (int b = a; b < 4; ++b) h[a][b] -= rhoSlope * zs[a] * zs[b];
        }
        h[A][D] -= rho * qD;
        h[A][M] -= rho * qM;
        h[D][D] -= rho * alpha * qDD;
        h[M][M] -= rho * alpha * qMM;
        h[D][M] -= rho * alpha * qDM;
        // -ln q: gradient -q_a / q, Hessian -q_ab / q + q_a q_b / q^2.
        g[D] -= qD * invQ;
        g[M] -= qM * invQ;
        h[D][D] += qD * qD * invQ2 - qDD * invQ;
        h[M][M] += qM * qM * invQ2 - qMM * invQ;
        h[D][M] += qD * qM * invQ2 - qDM * invQ;
        // beta d.
        g[B] += d;
    }
    // The terms of the parameters alone, n times: ln alpha + ln delta +
    // delta gamma - beta mu (the -beta mu of beta d).
    const double count = static_cast<double>(n);
    const double gamma3 = gamma * gammaSquared;
    g[A] += count * (1.0 / alpha + delta * (alpha / gamma));
    g[B] += count * (-delta * (beta / gamma));
    g[D] += count * (1.0 / delta + gamma);
    g[M] -= count * beta;
    h[A][A] += count * (-1.0 / (alpha * alpha) - delta * (beta * beta) / gamma3);
    h[B][B] += count * (-delta * (alpha * alpha) / gamma3);
    h[A][B] += count * (delta * (alpha * beta) / gamma3);
    h[A][D] += count * (alpha / gamma);
    h[B][D] += count * (-beta / gamma);
    h[D][D] += count * (-1.0 / (delta * delta));
    h[B][M] += count * -1.0;
    for (int a = 0; a < 4; ++a) {
        out.gradient[a] = g[a];
        for (int b = a; b < 4; ++b) out.hessian[a][b] = out.hessian[b][a] = h[a][b];
    }
    return out;
}

NigMixingMeans nigMixingMeans(const double* x, std::size_t n, const NigParameters& p) noexcept {
    double z = 0.0, inverseZ = 0.0, xInverseZ = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double d = x[i] - p.mu;
        const double q = nigRadius(d, p.delta);
        const double arg = p.alpha * q;
        const double ratio = besselK0K1Ratio(arg);
        // Z | x is GIG(-1, q^2, alpha^2): E[Z] = (q / alpha) K0/K1,
        // E[1/Z] = (alpha / q) K2/K1 = (alpha / q)(K0/K1 + 2 / (alpha q)).
        const double w = (p.alpha / q) * ratio + 2.0 / (q * q);
        z += (q / p.alpha) * ratio;
        inverseZ += w;
        xInverseZ += x[i] * w;
    }
    const double count = static_cast<double>(n);
    return {z / count, inverseZ / count, xInverseZ / count};
}

}  // namespace lorvane::detail
