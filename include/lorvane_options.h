/*
 * European options under the NIG law beyond the module's call: calls and
 * puts with a continuous dividend yield, Greeks, Black-Scholes implied
 * volatility, and calibration of the law to a chain of quotes. Part of the
 * companion library. Parameters are per year, rates continuously
 * compounded, T in years.
 */
#ifndef LORVANE_OPTIONS_H
#define LORVANE_OPTIONS_H

#include "lorvane_companion_api.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif /* LORVANE_OPTIONS_H */
