// SPDX-License-Identifier: BSD-3-Clause
// The normalised implied volatility, for the calibration's residuals.
#pragma once

#include <cmath>

namespace lorvane::detail {

// The s = sigma sqrt(T) at which the normalised call out of the money,
// b(x, s) with x <= 0, equals beta, 0 < beta < e^(x/2); x + xLow is x to
// twice the precision, headroom = e^(x/2) - beta (known more accurately
// than the difference; NaN to form it).
double normalisedImpliedVolatilityOutOfTheMoney(double beta, double x, double xLow = 0.0,
                                                double headroom = std::nan("")) noexcept;

// sigma for a price: the C API's function with its status.
double blackImpliedVolatility(double price, double S, double K, double T, double r, double q,
                              bool call, int* status) noexcept;

}  // namespace lorvane::detail
