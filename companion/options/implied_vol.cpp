// SPDX-License-Identifier: BSD-3-Clause
// Black-Scholes implied volatility by Jaeckel's "Let's be rational" (2015).
//
// The price is normalised (black_inputs.h) and reduced to a call out of the
// money: the intrinsic value is taken off (what is left is the other kind
// out of the money, by parity), and a put at x is the call at -x. For the
// normalised call b(x, s), x <= 0, the point of inflection s_c = sqrt(2|x|)
// and the tangents there give s_l < s_c < s_u, which split the price range
// into four branches. In each the initial guess is a rational cubic
// interpolation: of s itself between (b_l, s_l), (b_c, s_c), (b_u, s_u) in
// the middle two; in the lowest of f_l(b) = (2 pi / sqrt 27) |x|
// Phi(-|x| / (sqrt 3 s))^3, and in the highest of f_u(b) = Phi(-s/2), both
// inverted in closed form. Householder steps of the third order then solve
// an objective suited to the branch: 1/ln b(s) - 1/ln beta in the lowest
// (the price falls like exp(-x^2 / (2 s^2))), ln((b_max - beta) / (b_max - b))
// in the highest when beta > b_max / 2, b(s) - beta otherwise. The steps run
// until one changes s by less than 1e-7 of it (the next would change it by
// less than its last bit), within a bracket that every evaluation narrows
// (bisection if a step would leave it).
#include "companion/options/implied_vol.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "companion/options/black_inputs.h"
#include "companion/options/normalised_black.h"
#include "companion/options/rational_cubic.h"
#include "lorvane_options.h"
#include "special/libm.h"

namespace lorvane::detail {

namespace {

constexpr double twoPi = 6.283185307179586477;
constexpr double twoPiOverSqrt27 = 1.2091995761561452337;
constexpr double sqrtThree = 1.7320508075688772935;
constexpr double sqrtOneOverThree = 0.57735026918962576451;
constexpr double piOverSix = 0.52359877559829887308;
constexpr int maxSteps = 10;

// f_l and its first two derivatives in beta, at s.
struct MapAndSlopes {
    double f, fp, fpp;
};

MapAndSlopes lowerMap(double x, double s) noexcept {
    const double ax = std::fabs(x), z = sqrtOneOverThree * ax / s, y = z * z, s2 = s * s;
    const double Phi = normalCdf(-z), phi = normalPdf(z);
    const double fpp = piOverSix * y / (s2 * s) * Phi *
                       (8 * sqrtThree * s * ax + (3 * s2 * (s2 - 8) - 8 * x * x) * Phi / phi) *
                       libm::exp(2 * y + 0.25 * s2);
    const double Phi2 = Phi * Phi;
    const double fp = twoPi * y * Phi2 * libm::exp(y + 0.125 * s2);
    const double f = twoPiOverSqrt27 * ax * (Phi2 * Phi);
    return {f, fp, fpp};
}

double inverseLowerMap(double x, double f) noexcept {
    if (!(f > 0)) return 0.0;
    return std::fabs(x / (sqrtThree * inverseNormalCdf(libm::exp(libm::log(f / (twoPiOverSqrt27 * std::fabs(x))) / 3.0))));
}

MapAndSlopes upperMap(double x, double s) noexcept {
    const double w = (x / s) * (x / s);
    return {normalCdf(-0.5 * s), -0.5 * libm::exp(0.5 * w),
            sqrtPiOverTwo * libm::exp(w + 0.125 * s * s) * w / s};
}

double inverseUpperMap(double f) noexcept { return -2.0 * inverseNormalCdf(f); }

double householderFactor(double newton, double halley, double hh3) noexcept {
    return (1 + 0.5 * halley * newton) / (1 + newton * (halley + hh3 * newton / 6));
}

// The bracket [left, right] of s and the bookkeeping of the steps.
struct Iteration {
    double s, left, right;
    double ds = DBL_MAX, previous = 0;
    int reversals = 0;

    // Bisect when the steps oscillate or the forecast leaves the bracket.
    bool bisectIfNeeded(int step) {
        if (ds * previous < 0) ++reversals;
        if (step > 0 && (reversals == 3 || !(s > left && s < right))) {
            s = 0.5 * (left + right);
            if (right - left <= DBL_EPSILON * s) return true;
            reversals = 0;
            ds = 0;
        }
        previous = ds;
        return false;
    }
    void narrow(double b, double beta) {
        if (b > beta && s < right)
            right = s;
        else if (b < beta && s > left)
            left = s;
    }
    void take(double step) {
        ds = std::max(-0.5 * s, step);
        s += ds;
    }
    // The steps converge with the third order: after a step of at most 1e-7
    // of s the next would change s by about C 1e-21 of it, below its last
    // bit for any curvature the objectives have.
    bool converged() const { return !(std::fabs(ds) > 1e-7 * s); }
};

}  // namespace

double normalisedImpliedVolatilityOutOfTheMoney(double beta, double x, double xLow,
                                                double headroom) noexcept {
    const double bMax = libm::exp(0.5 * x) * (1.0 + 0.5 * xLow);
    if (std::isnan(headroom)) headroom = bMax - beta;
    const double sC = std::sqrt(std::fabs(2 * x));
    const BlackAndVega atC = normalisedBlackAndVega(x, sC, xLow);
    const double bC = atC.b, vC = atC.vega;
    Iteration it{0.0, DBL_MIN, DBL_MAX};

    if (beta < bC) {
        const double sL = sC - bC / vC, bL = normalisedBlackOutOfTheMoney(x, sL, xLow);
        if (beta < bL) {
            const MapAndSlopes m = lowerMap(x, sL);
            const double r =
                convexRationalCubicControlRight(0., bL, 0., m.f, 1., m.fp, m.fpp, true);
            double f = rationalCubicInterpolation(beta, 0., bL, 0., m.f, 1., m.fp, r);
            if (!(f > 0)) {  // round-off far out: the quadratic through f(0) = 0, f'(0) = 1, f(b_l)
                const double t = beta / bL;
                f = (m.f * t + bL * (1 - t)) * t;
            }
            it.s = inverseLowerMap(x, f);
            it.right = sL;
            const double lnBeta = libm::log(beta);
            for (int step = 0; step < maxSteps && !it.converged(); ++step) {
                if (it.bisectIfNeeded(step)) break;
                const BlackAndVega bv = normalisedBlackAndVega(x, it.s, xLow);
                const double b = bv.b, bp = bv.vega;
                it.narrow(b, beta);
                if (!(b > 0) || !(bp > 0)) {  // underflow: bisect this once
                    it.take(0.5 * (it.left + it.right) - it.s);
                    continue;
                }
                const double lnB = libm::log(b), bpob = bp / b, h = x / it.s;
                const double bHalley = h * h / it.s - it.s / 4;
                const double bHh3 = bHalley * bHalley - 3 * (h / it.s) * (h / it.s) - 0.25;
                const double newton = (lnBeta - lnB) * lnB / lnBeta / bpob;
                const double lambda = 1 / lnB, otl = 1 + 2 * lambda;
                const double halley = bHalley - bpob * otl;
                const double hh3 = bHh3 + bpob * bpob * 2 * (1 + 3 * lambda * (1 + lambda)) -
                                   3 * bHalley * bpob * otl;
                it.take(newton * householderFactor(newton, halley, hh3));
            }
            return it.s;
        }
        const double vL = normalisedVega(x, sL, xLow);
        const double r = convexRationalCubicControlRight(bL, bC, sL, sC, 1 / vL, 1 / vC, 0.0, false);
        it.s = rationalCubicInterpolation(beta, bL, bC, sL, sC, 1 / vL, 1 / vC, r);
        it.left = sL;
        it.right = sC;
    } else {
        const double sH = vC > DBL_MIN ? sC + (bMax - bC) / vC : sC;
        const double bH = normalisedBlackOutOfTheMoney(x, sH, xLow);
        if (beta <= bH) {
            const double vH = normalisedVega(x, sH, xLow);
            const double r =
                convexRationalCubicControlLeft(bC, bH, sC, sH, 1 / vC, 1 / vH, 0.0, false);
            it.s = rationalCubicInterpolation(beta, bC, bH, sC, sH, 1 / vC, 1 / vH, r);
            it.left = sC;
            it.right = sH;
        } else {
            const MapAndSlopes m = upperMap(x, sH);
            double f = -1;
            if (std::fabs(m.fpp) < 1e154) {
                const double r =
                    convexRationalCubicControlLeft(bH, bMax, m.f, 0., m.fp, -0.5, m.fpp, true);
                f = rationalCubicInterpolation(beta, bH, bMax, m.f, 0., m.fp, -0.5, r);
            }
            if (!(f > 0)) {  // the quadratic through f(b_h), f(b_max) = 0, f'(b_max) = -1/2
                const double h = bMax - bH, t = (beta - bH) / h;
                f = (m.f * (1 - t) + 0.5 * h * t) * (1 - t);
            }
            it.s = inverseUpperMap(f);
            it.left = sH;
            if (beta > 0.5 * bMax) {
                // The objective in terms of the complements e^(x/2) - b,
                // which are formed without cancellation.
                for (int step = 0; step < maxSteps && !it.converged(); ++step) {
                    if (it.bisectIfNeeded(step)) break;
                    const double c = normalisedBlackComplement(x, it.s, xLow);
                    const double bp = normalisedVega(x, it.s, xLow);
                    if (c < headroom && it.s < it.right)
                        it.right = it.s;
                    else if (c > headroom && it.s > it.left)
                        it.left = it.s;
                    if (!(c > 0) || !(bp > DBL_MIN)) {
                        it.take(0.5 * (it.left + it.right) - it.s);
                        continue;
                    }
                    const double g = libm::log(headroom / c), gp = bp / c;
                    const double h = x / it.s;
                    const double bHalley = h * h / it.s - it.s / 4;
                    const double bHh3 = bHalley * bHalley - 3 * (h / it.s) * (h / it.s) - 0.25;
                    const double newton = -g / gp, halley = bHalley + gp;
                    const double hh3 = bHh3 + gp * (2 * gp + 3 * bHalley);
                    it.take(newton * householderFactor(newton, halley, hh3));
                }
                return it.s;
            }
        }
    }
    // The two middle branches (and the upper one for beta <= b_max / 2):
    // b(s) - beta, with b''/b' = x^2/s^3 - s/4 and b'''/b' = (b''/b')^2 -
    // 3 x^2/s^4 - 1/4.
    for (int step = 0; step < maxSteps && !it.converged(); ++step) {
        if (it.bisectIfNeeded(step)) break;
        const BlackAndVega bv = normalisedBlackAndVega(x, it.s, xLow);
        const double b = bv.b, bp = bv.vega;
        it.narrow(b, beta);
        if (!(bp > 0)) {
            it.take(0.5 * (it.left + it.right) - it.s);
            continue;
        }
        const double newton = (beta - b) / bp, h = x / it.s;
        const double halley = h * h / it.s - it.s / 4;
        const double hh3 = halley * halley - 3 * (h / it.s) * (h / it.s) - 0.25;
        it.take(newton * householderFactor(newton, halley, hh3));
    }
    return it.s;
}

double blackImpliedVolatility(double price, double S, double K, double T, double r, double q,
                              bool call, int* status) noexcept {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    *status = LORVANE_OK;
    if (!blackInputsInDomain(S, K, T, r, q) || std::isnan(price)) {
        *status = LORVANE_BAD_INPUT;
        return nan;
    }
    if (price < 0) {
        *status = LORVANE_BELOW_INTRINSIC;
        return nan;
    }
    const BlackNormalisation n = blackNormalisation(S, K, T, r, q);
    // The bounds in price space, to twice the precision: the maximum
    // (S e^(-qT) for a call, K e^(-rT) for a put) and the intrinsic value,
    // which is taken off the price exactly before it is normalised.
    const DoubleDouble maximum = call ? n.spot : n.strike;
    const DoubleDouble other = call ? n.strike : n.spot;
    const DoubleDouble headroom = ddAdd(maximum, {-price, 0.0});
    if (!(headroom.hi > 0)) {
        *status = LORVANE_ABOVE_MAXIMUM;
        return nan;
    }
    const DoubleDouble intrinsic = ddAdd(maximum, {-other.hi, -other.lo});
    DoubleDouble timeValue = {price, 0.0};
    if (intrinsic.hi > 0) timeValue = ddAdd(timeValue, {-intrinsic.hi, -intrinsic.lo});
    if (!(timeValue.hi > 0)) {
        // At the intrinsic value to within the price's rounding: no time value.
        if (timeValue.hi < -2 * DBL_EPSILON * std::max(intrinsic.hi, 0.0)) {
            *status = LORVANE_BELOW_INTRINSIC;
            return nan;
        }
        return 0.0;
    }
    // What is left is the other kind out of the money: a call at x <= 0.
    const DoubleDouble xOut = n.x.hi > 0 ? DoubleDouble{-n.x.hi, -n.x.lo} : n.x;
    double beta = ddDiv(timeValue, n.scale).hi;
    const double betaMax = libm::exp(0.5 * xOut.hi) * (1.0 + 0.5 * xOut.lo);
    if (!(beta < betaMax)) beta = std::nextafter(betaMax, 0.0);
    const double s = normalisedImpliedVolatilityOutOfTheMoney(beta, xOut.hi, xOut.lo,
                                                              ddDiv(headroom, n.scale).hi);
    // sigma = s / sqrt(T), then one Newton step on sigma^2 T = s^2 with the
    // residual to twice the precision: correctly rounded but for the last
    // step's rounding.
    const double sigma = s / std::sqrt(T);
    const DoubleDouble square = ddMul(twoProduct(sigma, sigma), T);
    const DoubleDouble residual = ddAdd(twoProduct(s, s), {-square.hi, -square.lo});
    return sigma + residual.hi / (2.0 * sigma * T);
}

}  // namespace lorvane::detail

namespace {

bool knownKind(int kind) { return kind == LORVANE_OPTION_CALL || kind == LORVANE_OPTION_PUT; }

}  // namespace

namespace lorvane {

double bs_implied_vol(OptionKind kind, double price, double S, double K, double T, double r,
                      double q, int* status) noexcept {
    int ignored;
    int* out = status ? status : &ignored;
    if (!knownKind(static_cast<int>(kind))) {
        *out = LORVANE_BAD_INPUT;
        return std::numeric_limits<double>::quiet_NaN();
    }
    return detail::blackImpliedVolatility(price, S, K, T, r, q, kind == OptionKind::call, out);
}

}  // namespace lorvane

extern "C" double LORVANE_CALL lorvane_bs_implied_vol(double price, double S, double K, double T,
                                                      double r, double q, int kind) {
    return lorvane::bs_implied_vol(static_cast<lorvane::OptionKind>(kind), price, S, K, T, r, q);
}

extern "C" int LORVANE_CALL lorvane_bs_implied_vol_status(double price, double S, double K,
                                                          double T, double r, double q, int kind) {
    int status;
    lorvane::bs_implied_vol(static_cast<lorvane::OptionKind>(kind), price, S, K, T, r, q, &status);
    return status;
}
