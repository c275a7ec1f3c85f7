/* SPDX-License-Identifier: BSD-3-Clause */
/*
 * lorvane companion: what users do with the NIG law beyond the module's five
 * functions. Link it with `pkg-config --libs lorvane-companion`, or the CMake
 * target lorvane::companion (shared) / lorvane::companion_static.
 *
 *   lorvane_inputs.h        the martingale drift and a safe upper limit
 *   lorvane_distribution.h  the law's distribution functions, quantiles,
 *                           moments, risk measures and maximum-likelihood fit
 *   lorvane_options.h       calls and puts with a dividend yield, Greeks,
 *                           implied volatility and calibration to quotes
 *
 * Scalar functions are pure (doubles in, one double out, no state, no
 * allocation, no I/O; out-of-domain input gives NaN). The few functions that
 * need memory say so where they are declared.
 */
#ifndef LORVANE_COMPANION_H
#define LORVANE_COMPANION_H

#include "lorvane_inputs.h"
#include "lorvane_distribution.h"
#include "lorvane_options.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The library's version, "MAJOR.MINOR.PATCH". */
LORVANE_COMPANION_API const char* lorvane_version(void);

#ifdef __cplusplus
}
#endif

#endif /* LORVANE_COMPANION_H */
