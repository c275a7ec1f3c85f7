// SPDX-License-Identifier: BSD-3-Clause
// The log-likelihood of a sample under the law (nig_likelihood.h).
#include <cmath>
#include <limits>

#include "companion/distribution/nig_law_point.h"
#include "companion/distribution/nig_likelihood.h"
#include "lorvane_distribution.h"

namespace lorvane {

double nig_log_likelihood(const double* x, size_t n, double alpha, double beta, double delta,
                          double mu) noexcept {
    // A null x is rejected only when n > 0, so an empty sample with null x passes on to
    // nigLogLikelihood.
    if (!detail::nigIsLaw(alpha, beta, delta, mu) || (x == nullptr && n > 0))
        return std::numeric_limits<double>::quiet_NaN();
    // Values are checked in order and the first bad one decides: {inf, NaN} gives -HUGE_VAL, while
    // {NaN, inf} gives NaN.
    for (size_t i = 0; i < n; ++i) {
        if (std::isnan(x[i])) return std::numeric_limits<double>::quiet_NaN();
        if (std::isinf(x[i])) return -HUGE_VAL;
    }
    // The braces build the parameters in the order alpha, beta, delta, mu.
    return detail::nigLogLikelihood(x, n, {alpha, beta, delta, mu});
}

}  // namespace lorvane

extern "C" double LORVANE_CALL lorvane_nig_log_likelihood(const double* x, size_t n, double alpha,
                                                          double beta, double delta, double mu) {
    return lorvane::nig_log_likelihood(x, n, alpha, beta, delta, mu);
}
