// SPDX-License-Identifier: BSD-3-Clause
// The safe lower limit of integration, as the mirror image of the upper one.
//
// If X follows NIG(alpha, beta, delta, mu), -X follows NIG(alpha, -beta,
// delta, -mu), so the mass below l is the mass of the mirrored law above -l.
// Of the law and its tilt (beta + 1), the law itself has the heavier left
// tail (the tilt's likelihood ratio e^x / E[e^X] rises with x), so the
// limit is where the law leaves tol below it. lorvane_safe_upper looks at
// the tilt of the law it is given: giving it beta' = -beta - 1 makes that
// tilt the mirrored law, -beta, and its domain checks (alpha > |beta'|,
// alpha > |beta' + 1|) are this function's.
#include "lorvane_inputs.h"
#include "lorvane_options.h"

namespace lorvane {

double safe_lower(double alpha, double beta, double delta, double mu, double T,
                  double tol) noexcept {
    return -safe_upper(alpha, -beta - 1.0, delta, -mu, T, tol);
}

}  // namespace lorvane

extern "C" double LORVANE_CALL lorvane_safe_lower(double alpha, double beta, double delta, double mu,
                                                  double T, double tol) {
    return lorvane::safe_lower(alpha, beta, delta, mu, T, tol);
}
