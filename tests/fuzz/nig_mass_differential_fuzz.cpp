// SPDX-License-Identifier: BSD-3-Clause
// The NIG mass against an independent adaptive quadrature, on laws and
// intervals drawn over the whole range a price meets: horizon scales from
// half a day of a quiet law to ten years of a wide one, peaks anywhere in,
// at or beyond the interval, intervals from a thousandth to forty wide.
//
// The reference is GSL's QAGP (adaptive Gauss-Kronrod with extrapolation)
// at 1e-13 absolute, with the law's mode as a breakpoint (and more at
// growing distances from it), over the density of d = x - mu
// (alpha delta / pi) exp(delta gamma + beta d - alpha q) [K1(alpha q)
// e^(alpha q)] / q, d = x - mu, with the exponent summed in long double so
// that it keeps its digits for large delta gamma, and GSL's scaled K1. The
// mode solves beta q = d (alpha K0(alpha q) / K1(alpha q) + 2 / q), found by
// bisection between d = 0 and the mean's offset delta beta / gamma.
//
// The mass must lie within 1e-13 of the reference, plus the error GSL
// reports and the rounding of the density's large exponents (below); cases
// where GSL itself does not converge are skipped.
#include <gsl/gsl_errno.h>
#include <gsl/gsl_integration.h>
#include <gsl/gsl_sf_bessel.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "fuzz_check.h"
#include "nig/nig_probability.h"

namespace {

struct Law {
    double alpha, beta, delta, mu;
};

// A fraction in [0, 1] from the next two bytes (0 when they have run out).
struct Fractions {
    const uint8_t* data;
    size_t size;
    double next() {
        uint16_t v = 0;
        if (size >= 2) {
            std::memcpy(&v, data, 2);
            data += 2;
            size -= 2;
        }
        return v / 65535.0;
    }
};

double between(double lo, double hi, double f) {
    return lo + (hi - lo) * f;
}
double logBetween(double lo, double hi, double f) {
    return std::exp(between(std::log(lo), std::log(hi), f));
}

double density(double x, void* parameters) {
    const Law& l = *static_cast<const Law*>(parameters);
    const long double d = static_cast<long double>(x) - l.mu;
    const long double q = std::sqrt(d * d + static_cast<long double>(l.delta) * l.delta);
    const long double gamma = std::sqrt(static_cast<long double>(l.alpha) * l.alpha -
                                        static_cast<long double>(l.beta) * l.beta);
    const long double exponent = l.delta * gamma + l.beta * d - l.alpha * q;
    const double z = static_cast<double>(l.alpha * q);
    return static_cast<double>(l.alpha * l.delta / M_PI * std::exp(exponent) *
                               gsl_sf_bessel_K1_scaled(z) / q);
}

double mode(const Law& l) {
    const double gamma = std::sqrt(l.alpha * l.alpha - l.beta * l.beta);
    double a = 0,
           b = l.delta * l.beta / gamma;  // the slope has the sign of beta at a, opposite at b
    const auto slope = [&](double d) {
        const double q = std::sqrt(d * d + l.delta * l.delta), z = l.alpha * q;
        return l.beta -
               (d / q) *
                   (l.alpha * gsl_sf_bessel_K0_scaled(z) / gsl_sf_bessel_K1_scaled(z) + 2 / q);
    };
    for (int i = 0; i < 200 && a != b; ++i) {
        const double m = 0.5 * (a + b);
        if (m == a || m == b) break;
        if ((slope(m) > 0) == (l.beta > 0))
            a = m;
        else
            b = m;
    }
    return l.mu + 0.5 * (a + b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fractions f{data, size};
    Law l;
    l.alpha = logBetween(0.5, 200, f.next());
    l.beta = l.alpha * between(-0.95, 0.95, f.next());
    l.delta = logBetween(1e-6, 40, f.next());
    l.mu = between(-0.5, 0.5, f.next());
    const double lower = between(-3, 3, f.next());
    const double upper = lower + logBetween(1e-3, 40, f.next());

    gsl_set_error_handler_off();
    static constexpr size_t limit = 4000;
    gsl_integration_workspace* workspace = gsl_integration_workspace_alloc(limit);
    // Integrated over d = x - mu, so that the points GSL chooses near the
    // peak resolve it even when the peak is far narrower than the spacing
    // of doubles near mu.
    const Law centred{l.alpha, l.beta, l.delta, 0.0};
    const double from = lower - l.mu, to = upper - l.mu;
    // Breakpoints at the mode and at distances from it growing fourfold from
    // the law's narrowest scale, so that no subinterval is so wide against
    // the part of the law it holds that the rule's first samples miss it.
    const double peak = mode(centred);
    const double gamma = std::sqrt(l.alpha * l.alpha - l.beta * l.beta);
    const double scale =
        std::fmin(l.delta, std::sqrt(l.delta * l.alpha * l.alpha / (gamma * gamma * gamma)));
    double points[80];
    size_t count = 0;
    points[count++] = from;
    double below[36], above[36];
    size_t nBelow = 0, nAbove = 0;
    for (double step = scale; step < to - from && nBelow < 36; step *= 4) {
        if (peak - step > from && peak - step < to) below[nBelow++] = peak - step;
        if (peak + step > from && peak + step < to) above[nAbove++] = peak + step;
    }
    while (nBelow > 0) points[count++] = below[--nBelow];
    if (from < peak && peak < to) points[count++] = peak;
    for (size_t i = 0; i < nAbove; ++i) points[count++] = above[i];
    points[count++] = to;
    gsl_function integrand{density, const_cast<Law*>(&centred)};
    double reference = 0, error = 0;
    const int status = gsl_integration_qagp(&integrand, points, count, 1e-13, 0, limit, workspace,
                                            &reference, &error);
    gsl_integration_workspace_free(workspace);
    if (status != GSL_SUCCESS) return 0;

    const double mass =
        lorvane::detail::NIG_Prob_BS_style(l.alpha, l.beta, l.delta, l.mu, lower, upper);
    // The library forms K1(alpha q), exp(beta x) and exp(delta gamma - beta mu)
    // apart, in double: the rounding of each exponent, about its size in
    // units of the last place, becomes a relative error of the mass. Wide
    // laws over long horizons (delta gamma in the hundreds) thus lose up to
    // about 1e-13 there; the allowance grows with those exponents.
    const double reach = std::fmax(std::fabs(lower), std::fabs(upper));
    const double exponents = l.delta * gamma + std::fabs(l.beta * l.mu) +
                             l.alpha * (reach + std::fabs(l.mu)) + std::fabs(l.beta) * reach;
    const double allowance = 1e-13 + error + std::fabs(reference) * exponents * DBL_EPSILON;
    FUZZ_CHECK(std::fabs(mass - reference) <= allowance,
               "mass within 1e-13 of adaptive quadrature", "NIG_Prob_BS_style", mass, l.alpha,
               l.beta, l.delta, l.mu, lower, upper, reference, error);
    return 0;
}
