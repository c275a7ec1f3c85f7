// SPDX-License-Identifier: BSD-3-Clause
// The calibration's objective: for each quote the NIG law's price (and, for
// the Jacobian, its sensitivities to alpha, beta and delta with mu following
// the martingale condition), turned into a Black-Scholes implied volatility
// when volatilities are fitted: d sigma / d theta = (dV / d theta) / vega at
// the model's volatility.
//
// The limits are worked out per maturity at the chain's tail mass, and held
// fixed in the derivatives (they move the price by at most about the tail
// mass). Where the model's price has no implied volatility
// (the truncated price of a far wing can fall below the intrinsic value by
// the tail mass), the error is the price error over the vega of the quoted
// volatility, its first-order equivalent.
#include "companion/options/calibration_objective.h"

#include <cmath>

#include "companion/options/implied_vol.h"
#include "companion/options/nig_option_price.h"
#include "lorvane_inputs.h"
#include "special/libm.h"

namespace lorvane::detail {

namespace {

// tanh and atanh from the library's guarded exp and log (the C library's
// run on the x87 unit at the caller's precision on 32-bit x86).
double tanhOf(double b) noexcept {
    const double e = libm::exp(-2.0 * std::fabs(b));
    const double t = (1.0 - e) / (1.0 + e);
    return b < 0 ? -t : t;
}

double atanhOf(double y) noexcept { return 0.5 * libm::log((1.0 + y) / (1.0 - y)); }

}  // namespace

CalibrationLaw lawFromParameters(const double (&p)[3]) noexcept {
    const double scale = libm::exp(p[0]);
    return {0.5 + scale, scale * tanhOf(p[1]) - 0.5, libm::exp(p[2])};
}

void parametersFromLaw(const CalibrationLaw& law, double (&p)[3]) noexcept {
    const double scale = law.alpha - 0.5;
    p[0] = libm::log(scale);
    p[1] = atanhOf((law.beta + 0.5) / scale);
    p[2] = libm::log(law.delta);
}

bool chainLimits(const Chain& chain, const double (&p)[3], ChainLimits& limits) {
    const CalibrationLaw law = lawFromParameters(p);
    const double mu = martingale_mu(chain.r - chain.q, law.alpha, law.beta, law.delta);
    const std::size_t maturities = chain.maturities.size();
    limits.uppers.resize(maturities);
    limits.lowers.resize(maturities);
    for (std::size_t m = 0; m < maturities; ++m) {
        const double T = chain.maturities[m];
        limits.uppers[m] = safe_upper(law.alpha, law.beta, law.delta, mu, T, chain.tailMass);
        limits.lowers[m] = safe_lower(law.alpha, law.beta, law.delta, mu, T, chain.tailMass);
        if (!std::isfinite(limits.uppers[m]) || !std::isfinite(limits.lowers[m])) return false;
    }
    return true;
}

bool chainResiduals(const Chain& chain, const double (&p)[3], const ChainLimits& limits,
                    double* errors, double* residuals, double* jacobian) {
    const CalibrationLaw law = lawFromParameters(p);
    // d(alpha, beta, delta) / d(a, b, c)
    const double scale = libm::exp(p[0]), tanhB = tanhOf(p[1]);
    const double dAlphaDa = scale, dBetaDa = scale * tanhB, dBetaDb = scale * (1 - tanhB * tanhB);
    const double dDeltaDc = law.delta;

    for (std::size_t i = 0; i < chain.quotes.size(); ++i) {
        const ChainQuote& c = chain.quotes[i];
        const double limit = c.call ? limits.uppers[c.maturity] : limits.lowers[c.maturity];
        double value, dAlpha = 0, dBeta = 0, dDelta = 0;
        if (jacobian) {
            const Greeks g = nigGreeks(c.call, chain.S, c.K, c.T, chain.r, chain.q, law.alpha,
                                       law.beta, law.delta, std::nan(""), limit);
            value = g.price;
            dAlpha = g.d_alpha;
            dBeta = g.d_beta;
            dDelta = g.d_delta;
        } else {
            value = nigOptionPrice(c.call, chain.S, c.K, c.T, chain.r, chain.q, law.alpha,
                                   law.beta, law.delta, std::nan(""), limit)
                        .price;
        }
        if (!std::isfinite(value)) return false;
        double error, scaleOfDerivative = 1.0;
        if (chain.fitVol) {
            int status;
            const double vol =
                blackImpliedVolatility(value, chain.S, c.K, c.T, chain.r, chain.q, c.call, &status);
            const double vega = std::isfinite(vol) && vol > 0
                                    ? bs_vega(chain.S, c.K, c.T, chain.r, chain.q, vol)
                                    : 0.0;
            if (vega > 0 && std::isfinite(vega)) {
                error = vol - c.target;
                scaleOfDerivative = 1.0 / vega;
            } else {
                error = (value - c.quotedPrice) / c.quotedVega;
                scaleOfDerivative = 1.0 / c.quotedVega;
            }
        } else {
            error = value - c.target;
        }
        if (errors) errors[i] = error;
        if (residuals) residuals[i] = c.rootWeight * error;
        if (jacobian) {
            const double w = c.rootWeight * scaleOfDerivative;
            double* row = jacobian + 3 * i;
            row[0] = w * (dAlpha * dAlphaDa + dBeta * dBetaDa);
            row[1] = w * (dBeta * dBetaDb);
            row[2] = w * (dDelta * dDeltaDc);
        }
    }
    return true;
}

}  // namespace lorvane::detail
