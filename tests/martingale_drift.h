// SPDX-License-Identifier: BSD-3-Clause
// The martingale drift of an NIG law by its textbook formula,
// r - delta (sqrt(alpha^2 - beta^2) - sqrt(alpha^2 - (beta + 1)^2)), for
// tests that need a market mu without the library's own form.
#pragma once

#include <cmath>

namespace lorvane::test {

inline double martingaleMu(double r, double alpha, double beta, double delta) {
    return r - delta * (std::sqrt(alpha * alpha - beta * beta) -
                        std::sqrt(alpha * alpha - (beta + 1) * (beta + 1)));
}

}  // namespace lorvane::test
