// SPDX-License-Identifier: BSD-3-Clause
// The residuals of a chain of quotes against an NIG law, and their Jacobian
// in the calibration's parameters.
#pragma once

#include <cstddef>
#include <vector>

#include "lorvane_options.h"

namespace lorvane::detail {

// A quote made ready for the fit: what it is compared with (a volatility or
// a price), the square root of its weight, and, for volatility errors, the
// Black-Scholes price and vega of the quoted volatility (the fallback when
// the model's price has no implied volatility).
struct ChainQuote {
    double T, K;
    bool call;
    double target;
    double rootWeight;
    double quotedPrice, quotedVega;
    int maturity;  // index into the chain's maturities
};

struct Chain {
    double S, r, q;
    bool fitVol;
    double tailMass;
    std::vector<ChainQuote> quotes;
    std::vector<double> maturities;  // distinct, increasing
};

// The law from the unconstrained parameters (a, b, c): alpha = 1/2 + e^a,
// beta = e^a tanh(b) - 1/2, delta = e^c, so that alpha > |beta|,
// alpha > |beta + 1| and delta > 0 whatever (a, b, c).
struct CalibrationLaw {
    double alpha, beta, delta;
};

CalibrationLaw lawFromParameters(const double (&p)[3]) noexcept;
void parametersFromLaw(const CalibrationLaw& law, double (&p)[3]) noexcept;

// The limits of integration per maturity (upper for calls, lower for puts)
// at the chain's tail mass for the law of p; false if one is not finite.
struct ChainLimits {
    std::vector<double> uppers, lowers;
};

bool chainLimits(const Chain& chain, const double (&p)[3], ChainLimits& limits);

// The model's value for each quote (volatility or price, as the chain fits)
// minus its target, unweighted, in errors; weighted in residuals. With
// jacobian not null it receives count x 3 weighted derivatives in (a, b, c),
// row by row. The limits are given (chainLimits, for this law or a nearby
// one). False if the law cannot price the chain.
bool chainResiduals(const Chain& chain, const double (&p)[3], const ChainLimits& limits,
                    double* errors, double* residuals, double* jacobian);

}  // namespace lorvane::detail
