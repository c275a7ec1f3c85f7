/* SPDX-License-Identifier: BSD-3-Clause */
/*
 * lorvane inputs: the arguments of NIG_Call_BS_style that a caller would
 * otherwise work out by hand, the martingale drift mu and a safe upper limit
 * of integration.
 *
 * These functions belong to the companion library (lorvane_companion.h;
 * pkg-config lorvane-companion), and the static library keeps them too; the
 * shared module exports exactly the five functions of lorvane.h. Like those,
 * they are pure: doubles in, one double out, no state, no allocation, no
 * I/O; out-of-domain input gives NaN. On 32-bit x86 they use the module's
 * __stdcall convention (LORVANE_CALL), so a spreadsheet declares them as it
 * declares the module's five.
 */
#ifndef LORVANE_INPUTS_H
#define LORVANE_INPUTS_H

#include "lorvane_companion_api.h"

/* The default tail mass of lorvane_safe_upper: the price then misses at
 * most S * 1e-12 to the cut. */
#define LORVANE_SAFE_UPPER_TOL 1e-12

#ifdef __cplusplus
extern "C" {
#endif

/* The drift per unit time that makes the discounted price a martingale when
 * the log-return per unit time follows NIG(alpha, beta, delta, mu):
 *   mu = r - delta (sqrt(alpha^2 - beta^2) - sqrt(alpha^2 - (beta + 1)^2)).
 * NaN unless alpha >= |beta| and alpha >= |beta + 1|. */
LORVANE_COMPANION_API double LORVANE_CALL lorvane_martingale_mu(double r, double alpha, double beta, double delta);

/* The smallest upper limit beyond which both the horizon law
 * NIG(alpha, beta, delta T, mu T) and its tilted law (beta + 1) leave a mass
 * of at most tol. The limit is found on its safe side, within
 * 1e-10 (1/(alpha - beta - 1) + |upper|) of the exact one (the tail masses
 * are integrated to about 1e-13 of themselves). Costs about a microsecond,
 * a fraction of one price, where the limit lies in the tail (tol below
 * about 1e-3); nearer the body of the law, about a hundred times more.
 * NaN unless alpha > |beta|, alpha > |beta + 1|, delta T > 0, all finite,
 * and 0 < tol < 1. */
LORVANE_COMPANION_API double LORVANE_CALL lorvane_safe_upper(double alpha, double beta, double delta,
                                                            double mu, double T, double tol);

#ifdef __cplusplus
}

namespace lorvane {

/* The same functions for C++ callers. */
LORVANE_COMPANION_API double martingale_mu(double r, double alpha, double beta, double delta) noexcept;
LORVANE_COMPANION_API double safe_upper(double alpha, double beta, double delta, double mu, double T,
                  double tol = LORVANE_SAFE_UPPER_TOL) noexcept;

}  /* namespace lorvane */
#endif

#endif /* LORVANE_INPUTS_H */
