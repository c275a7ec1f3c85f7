/*
 * The NIG law NIG(alpha, beta, delta, mu) as a distribution: density,
 * distribution function, quantiles, moments, value-at-risk and expected
 * shortfall, and a maximum-likelihood fit. Part of the companion library.
 */
#ifndef LORVANE_DISTRIBUTION_H
#define LORVANE_DISTRIBUTION_H

#include "lorvane_companion_api.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif /* LORVANE_DISTRIBUTION_H */
