// SPDX-License-Identifier: BSD-3-Clause
// Shape-preserving rational cubic interpolation (Delbourgo and Gregory,
// 1985), as the implied volatility uses it for its initial guess: through
// (x_l, y_l) and (x_r, y_r) with slopes d_l and d_r, the control parameter
// r > -1 bending the curve between the cubic (r = 3) and the straight line
// (r -> infinity). r is chosen to match a second derivative at one end,
// but never below the least value that keeps the interpolant monotonic and
// convex (or concave) where the data are.
#pragma once

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace lorvane::detail {

inline constexpr double rationalCubicMinimumControl = -(1.0 - 1.4901161193847656e-08);  // -(1 - sqrt(eps))
inline constexpr double rationalCubicMaximumControl = 2.0 / (DBL_EPSILON * DBL_EPSILON);

inline bool isNegligible(double v) noexcept { return std::fabs(v) < DBL_MIN; }

inline double rationalCubicInterpolation(double x, double xL, double xR, double yL, double yR,
                                         double dL, double dR, double r) noexcept {
    const double h = xR - xL;
    if (std::fabs(h) <= 0) return 0.5 * (yL + yR);
    const double t = (x - xL) / h;
    if (!(r >= rationalCubicMaximumControl)) {
        const double omt = 1 - t, t2 = t * t, omt2 = omt * omt;
        return (yR * t2 * t + (r * yR - h * dR) * t2 * omt + (r * yL + h * dL) * t * omt2 +
                yL * omt2 * omt) /
               (1 + (r - 3) * t * omt);
    }
    return yR * t + yL * (1 - t);  // the straight line, without overflow
}

inline double rationalCubicControlForLeftCurvature(double xL, double xR, double yL, double yR,
                                                   double dL, double dR,
                                                   double secondDerivativeL) noexcept {
    const double h = xR - xL, numerator = 0.5 * h * secondDerivativeL + (dR - dL);
    if (isNegligible(numerator)) return 0;
    const double denominator = (yR - yL) / h - dL;
    if (isNegligible(denominator))
        return numerator > 0 ? rationalCubicMaximumControl : rationalCubicMinimumControl;
    return numerator / denominator;
}

inline double rationalCubicControlForRightCurvature(double xL, double xR, double yL, double yR,
                                                    double dL, double dR,
                                                    double secondDerivativeR) noexcept {
    const double h = xR - xL, numerator = 0.5 * h * secondDerivativeR + (dR - dL);
    if (isNegligible(numerator)) return 0;
    const double denominator = dR - (yR - yL) / h;
    if (isNegligible(denominator))
        return numerator > 0 ? rationalCubicMaximumControl : rationalCubicMinimumControl;
    return numerator / denominator;
}

// The least control parameter that keeps the shape of the data (slopes dL,
// dR at the ends, s the secant slope): monotonic, convex or concave.
inline double rationalCubicShapeControl(double dL, double dR, double s,
                                        bool preferShape) noexcept {
    const bool monotonic = dL * s >= 0 && dR * s >= 0;
    const bool convex = dL <= s && s <= dR;
    const bool concave = dL >= s && s >= dR;
    if (!monotonic && !convex && !concave) return rationalCubicMinimumControl;
    const double dRmdL = dR - dL, dRms = dR - s, smdL = s - dL;
    double r1 = -DBL_MAX, r2 = -DBL_MAX;
    if (monotonic) {
        if (!isNegligible(s))
            r1 = (dR + dL) / s;
        else if (preferShape)
            r1 = rationalCubicMaximumControl;
    }
    if (convex || concave) {
        if (!(isNegligible(smdL) || isNegligible(dRms)))
            r2 = std::max(std::fabs(dRmdL / dRms), std::fabs(dRmdL / smdL));
        else if (preferShape)
            r2 = rationalCubicMaximumControl;
    } else if (monotonic && preferShape) {
        r2 = rationalCubicMaximumControl;
    }
    return std::max(rationalCubicMinimumControl, std::max(r1, r2));
}

inline double convexRationalCubicControlLeft(double xL, double xR, double yL, double yR, double dL,
                                             double dR, double secondDerivativeL,
                                             bool preferShape) noexcept {
    const double r = rationalCubicControlForLeftCurvature(xL, xR, yL, yR, dL, dR, secondDerivativeL);
    return std::max(r, rationalCubicShapeControl(dL, dR, (yR - yL) / (xR - xL), preferShape));
}

inline double convexRationalCubicControlRight(double xL, double xR, double yL, double yR, double dL,
                                              double dR, double secondDerivativeR,
                                              bool preferShape) noexcept {
    const double r =
        rationalCubicControlForRightCurvature(xL, xR, yL, yR, dL, dR, secondDerivativeR);
    return std::max(r, rationalCubicShapeControl(dL, dR, (yR - yL) / (xR - xL), preferShape));
}

}  // namespace lorvane::detail
