// SPDX-License-Identifier: BSD-3-Clause
// Greeks and parameter sensitivities of the truncated NIG call and put.
//
// With k = ln(K/S), S_q = S e^(-qT), K_r = K e^(-rT), the masses P1 (tilted
// law, beta + 1) and P2 (the law) over [lo, hi] ([k, upper] for a call,
// [lower, k] for a put) and sign = +1 for a call, -1 for a put,
//
//   V = sign (S_q P1 - K_r P2).
//
// The limits are held fixed, so k moves with S alone (dk/dS = -1/S) and a
// mass moves with its location like f(lo) - f(hi). With f_b the two
// densities at k and f_b' their slopes there:
//
//   delta = sign e^(-qT) P1 + B,   B = e^(-qT) f_1(k) - (K/S) e^(-rT) f_2(k)
//   gamma = e^(-qT) (f_1(k) - f_1'(k)) / S + (K/S^2) e^(-rT) (f_2(k) + f_2'(k))
//
// (B vanishes and gamma reduces to K e^(-rT) f_2(k) / S^2 under the
// martingale drift; the general forms hold for any mu). In T the masses move
// through delta T and mu T: dP/dT = delta I_delta + mu (f(lo) - f(hi)), I the
// score integrals (nig_score_integrals.h), and theta = -dV/dT. rho is
// sign T K_r P2 plus, when mu follows r, the masses' motion with mu. The
// parameter sensitivities are the score integrals, plus the masses' motion
// with mu where mu follows the law through the martingale condition.
#include <cmath>
#include <limits>

#include "companion/options/nig_option_price.h"
#include "companion/options/nig_score_integrals.h"
#include "companion/options/option_inputs.h"
#include "lorvane_options.h"
#include "special/libm.h"

namespace lorvane::detail {

namespace {

// d mu / d(alpha, beta, delta) for mu = r - q - delta (gamma_0 - gamma_1),
// gamma_0 - gamma_1 = (2 beta + 1) / (gamma_0 + gamma_1) without cancellation.
struct DriftSlopes {
    double alpha, beta, delta;
};

DriftSlopes martingaleDriftSlopes(double alpha, double beta, double delta) noexcept {
    const double gamma0 = std::sqrt((alpha - beta) * (alpha + beta));
    const double beta1 = beta + 1.0;
    const double gamma1 = std::sqrt((alpha - beta1) * (alpha + beta1));
    const double difference = (beta + beta1) / (gamma0 + gamma1);
    return {delta * alpha * difference / (gamma0 * gamma1),
            delta * (beta / gamma0 - beta1 / gamma1), -difference};
}

}  // namespace

Greeks nigGreeks(bool call, double S, double K, double T, double r, double q, double alpha,
                 double beta, double delta, double mu, double limit) noexcept {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    Greeks g{nan, nan, nan, nan, nan, nan, nan, nan};
    if (!optionInputsInDomain(S, K, T, r, q, alpha, beta, delta, mu)) return g;
    const bool driftFollows = std::isnan(mu);
    const NigOptionPrice priced = nigOptionPrice(call, S, K, T, r, q, alpha, beta, delta, mu, limit);
    if (std::isnan(priced.price)) return g;
    mu = priced.mu;
    limit = priced.limit;
    const double k = libm::log(K / S);
    if (call ? !(k < limit) : !(limit < k)) return {0, 0, 0, 0, 0, 0, 0, 0};

    const double lo = call ? k : limit, hi = call ? limit : k;
    const double deltaT = T * delta, muT = T * mu;
    const NigScoreIntegrals I = nigScoreIntegrals(alpha, beta, deltaT, muT, lo, hi);
    const double betas[2] = {beta + 1.0, beta};
    const double masses[2] = {priced.tilted, priced.law};
    NigDensitySlope atStrike[2];
    double locationSlope[2];  // d P / d (mu T)
    for (int i = 0; i < 2; ++i) {
        atStrike[i] = nigDensityAndSlope(k, alpha, betas[i], deltaT, muT);
        const double atLimit = nigDensityAndSlope(limit, alpha, betas[i], deltaT, muT).value;
        locationSlope[i] = call ? atStrike[i].value - atLimit : atLimit - atStrike[i].value;
    }

    const double sign = call ? 1.0 : -1.0;
    const double dividendDiscount = libm::exp(-(T * q)), discount = libm::exp(-(T * r));
    const double spotQ = S * dividendDiscount, strikeR = K * discount;
    const double moneyness = K / S;
    g.price = priced.price;

    const double edge =
        dividendDiscount * atStrike[0].value - moneyness * discount * atStrike[1].value;
    g.delta = sign * dividendDiscount * masses[0] + edge;
    g.gamma = (dividendDiscount * (atStrike[0].value - atStrike[0].slope) +
               moneyness * discount * (atStrike[1].value + atStrike[1].slope)) /
              S;

    double inT[2];
    for (int i = 0; i < 2; ++i) inT[i] = delta * I.delta[i] + mu * locationSlope[i];
    const double dVdT = sign * (-q * spotQ * masses[0] + spotQ * inT[0] + r * strikeR * masses[1] -
                                strikeR * inT[1]);
    g.theta = -dVdT;

    g.rho = sign * T * strikeR * masses[1];
    if (driftFollows) g.rho += sign * T * (spotQ * locationSlope[0] - strikeR * locationSlope[1]);

    const DriftSlopes drift =
        driftFollows ? martingaleDriftSlopes(alpha, beta, delta) : DriftSlopes{0, 0, 0};
    double dAlpha[2], dBeta[2], dDelta[2];
    for (int i = 0; i < 2; ++i) {
        dAlpha[i] = I.alpha[i] + T * locationSlope[i] * drift.alpha;
        dBeta[i] = I.tilt[i] + T * locationSlope[i] * drift.beta;
        dDelta[i] = T * I.delta[i] + T * locationSlope[i] * drift.delta;
    }
    g.d_alpha = sign * (spotQ * dAlpha[0] - strikeR * dAlpha[1]);
    g.d_beta = sign * (spotQ * dBeta[0] - strikeR * dBeta[1]);
    g.d_delta = sign * (spotQ * dDelta[0] - strikeR * dDelta[1]);
    return g;
}

}  // namespace lorvane::detail

namespace {

lorvane::Greeks greeksOf(int kind, double S, double K, double T, double r, double q, double alpha,
                         double beta, double delta, double mu, double limit) {
    if (kind != LORVANE_OPTION_CALL && kind != LORVANE_OPTION_PUT) {
        constexpr double nan = std::numeric_limits<double>::quiet_NaN();
        return {nan, nan, nan, nan, nan, nan, nan, nan};
    }
    return lorvane::detail::nigGreeks(kind == LORVANE_OPTION_CALL, S, K, T, r, q, alpha, beta,
                                      delta, mu, limit);
}

}  // namespace

namespace lorvane {

Greeks nig_greeks(OptionKind kind, double S, double K, double T, double r, double q, double alpha,
                  double beta, double delta, double mu, double limit) noexcept {
    return greeksOf(static_cast<int>(kind), S, K, T, r, q, alpha, beta, delta, mu, limit);
}

}  // namespace lorvane

extern "C" int lorvane_nig_greeks(double S, double K, double T, double r, double q, double alpha,
                                  double beta, double delta, double mu, double limit, int kind,
                                  lorvane_greeks* out) {
    *out = greeksOf(kind, S, K, T, r, q, alpha, beta, delta, mu, limit);
    return std::isnan(out->price) ? LORVANE_BAD_INPUT : LORVANE_OK;
}

#define LORVANE_ONE_GREEK(name, field)                                                        \
    extern "C" double LORVANE_CALL name(double S, double K, double T, double r, double q,      \
                                        double alpha, double beta, double delta, double mu,    \
                                        double limit, int kind) {                              \
        return greeksOf(kind, S, K, T, r, q, alpha, beta, delta, mu, limit).field;             \
    }

LORVANE_ONE_GREEK(lorvane_nig_delta, delta)
LORVANE_ONE_GREEK(lorvane_nig_gamma, gamma)
LORVANE_ONE_GREEK(lorvane_nig_theta, theta)
LORVANE_ONE_GREEK(lorvane_nig_rho, rho)
LORVANE_ONE_GREEK(lorvane_nig_d_alpha, d_alpha)
LORVANE_ONE_GREEK(lorvane_nig_d_beta, d_beta)
LORVANE_ONE_GREEK(lorvane_nig_d_delta, d_delta)
