// SPDX-License-Identifier: BSD-3-Clause
// The truncated NIG call price from GSL's adaptive Gauss-Kronrod quadrature
// with extrapolation (gsl_integration_qags) of pdfNIG, relative tolerance
// 1e-12: the general-purpose peer the price is timed against.
#pragma once

#include <gsl/gsl_integration.h>

#include <cmath>
#include <cstddef>

#include "lorvane.h"

namespace lorvane::bench {

constexpr std::size_t qagsLimit = 1000;  // subintervals of the workspace

struct QagsDensity {
    double alpha, beta, delta, mu;
    std::size_t* evaluations;  // counted when not null
};

inline double qagsDensity(double x, void* p) {
    const auto* d = static_cast<const QagsDensity*>(p);
    if (d->evaluations) ++*d->evaluations;
    return pdfNIG(x, d->alpha, d->beta, d->delta, d->mu);
}

// S P1 - K exp(-rT) P2, each mass by qags over [ln(K/S), upper]; w holds at
// least qagsLimit subintervals.
inline double qagsPrice(double S, double K, double T, double r, double alpha, double beta,
                        double delta, double mu, double upper, gsl_integration_workspace* w,
                        std::size_t* evaluations = nullptr) {
    const double lo = std::log(K / S), dT = T * delta, mT = T * mu;
    double p[2];
    for (int tilt = 1; tilt >= 0; --tilt) {
        QagsDensity params{alpha, beta + tilt, dT, mT, evaluations};
        gsl_function f{&qagsDensity, &params};
        double result, error;
        gsl_integration_qags(&f, lo, upper, 0.0, 1e-12, qagsLimit, w, &result, &error);
        p[1 - tilt] = result;
    }
    return p[0] * S - (p[1] * std::exp(-(T * r))) * K;
}

}  // namespace lorvane::bench
