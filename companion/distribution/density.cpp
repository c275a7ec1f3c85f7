// SPDX-License-Identifier: BSD-3-Clause
// The density and its logarithm, both from the density's parts at the point
// (nig_law_point.h): the combined exponent in double-double arithmetic, so
// the density keeps its digits far out (it agrees with the module's pdfNIG
// to about 1e-15 of itself) and the logarithm stays finite far beyond where
// the density underflows.
#include <cmath>
#include <limits>

#include "companion/distribution/nig_law_point.h"
#include "lorvane_distribution.h"

namespace lorvane {

namespace {
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
}

double nig_pdf(double x, double alpha, double beta, double delta, double mu) noexcept {
    if (!detail::nigIsLaw(alpha, beta, delta, mu) || std::isnan(x)) return nan;
    if (std::isinf(x)) return 0.0;
    const detail::NigLaw law = detail::nigLaw(alpha, beta, delta, mu);
    return detail::nigScaleByDensity(detail::nigPoint(law, x), 1.0);
}

double nig_logpdf(double x, double alpha, double beta, double delta, double mu) noexcept {
    if (!detail::nigIsLaw(alpha, beta, delta, mu) || std::isnan(x)) return nan;
    if (std::isinf(x)) return -HUGE_VAL;
    const detail::NigLaw law = detail::nigLaw(alpha, beta, delta, mu);
    return detail::nigPointLogDensity(law, detail::nigPoint(law, x));
}

}  // namespace lorvane

extern "C" double LORVANE_CALL lorvane_nig_pdf(double x, double alpha, double beta, double delta,
                                               double mu) {
    return lorvane::nig_pdf(x, alpha, beta, delta, mu);
}

extern "C" double LORVANE_CALL lorvane_nig_logpdf(double x, double alpha, double beta, double delta,
                                                  double mu) {
    return lorvane::nig_logpdf(x, alpha, beta, delta, mu);
}
