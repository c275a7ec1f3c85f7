// SPDX-License-Identifier: BSD-3-Clause
// The NIG law as the distribution functions see it, and its density at a
// point in the parts that the tails and quantiles need.
//
// The density f(x) = (alpha delta / pi) exp(-g) K1(alpha q) e^(alpha q) / q
// with the combined exponent g = alpha q - beta d - delta gamma >= 0,
// d = x - mu, q = sqrt(d^2 + delta^2) (nig/nig_scaled.h). Far out g runs to
// several hundred, and a double's rounding of it (or of d) would cost
// several hundred units in the last place of exp(-g); at a tail's start
// point g is therefore formed in double-double arithmetic from the exact
// arguments, and d = x - mu kept with its rounding error.
#pragma once

namespace lorvane::detail {

struct NigLaw {
    double alpha, beta, delta, mu;
    double gammaSquared;  // (alpha - beta)(alpha + beta)
    double gamma;         // sqrt(gammaSquared)
    double gammaLo;       // gamma's rounding error, from double-double arithmetic
    double modeOffset;    // the mode less mu, to a thousandth of peakScale
    double peakScale;     // the scale of the peak, min(delta, standard deviation)
};

// Whether (alpha, beta, delta, mu) is a law: alpha > |beta|, delta > 0, all
// four finite.
bool nigIsLaw(double alpha, double beta, double delta, double mu) noexcept;

// The law's quantities; only for a law (nigIsLaw).
NigLaw nigLaw(double alpha, double beta, double delta, double mu) noexcept;

// The law of -X: beta -> -beta, mu -> -mu (and the mode mirrored). Exact.
NigLaw nigMirrored(const NigLaw& law) noexcept;

// The density at x in parts: f = factor * exp(-(gHi + gLo)).
struct NigPoint {
    double d;             // x - mu, rounded
    double q;             // sqrt(d^2 + delta^2)
    double slope;         // alpha d - beta q, without cancellation: g's derivative times q
    double scaledK1;      // K1(alpha q) e^(alpha q)
    double scaledKernel;  // scaledK1 / q
    double factor;        // (alpha delta / pi) * scaledKernel
    double gHi, gLo;      // g as a double-double (gLo = 0 where the arguments are too large for it)
};

NigPoint nigPoint(const NigLaw& law, double x) noexcept;

// f(x) from its parts; 0 where it lies below the double range.
double nigPointDensity(const NigPoint& p) noexcept;

// ln f(x) from its parts; finite wherever q is.
double nigPointLogDensity(const NigLaw& law, const NigPoint& p) noexcept;

// factor * value * exp(-g): a mass or moment whose integral, relative to
// the density at the point, is value; keeps its relative accuracy down to
// the bottom of the double range.
double nigScaleByDensity(const NigPoint& p, double value) noexcept;

// -d ln f / dx at the point, (d / q)(alpha K0/K1(alpha q) + 2 / q) - beta:
// positive right of the mode, about alpha - beta far out.
double nigDecayRate(const NigLaw& law, const NigPoint& p) noexcept;

// The slope alpha d - beta q at distance d, q, without cancellation (the
// differences cancel on the side of the skew, beta d > 0).
double nigSlope(const NigLaw& law, double d, double q) noexcept;

}  // namespace lorvane::detail
