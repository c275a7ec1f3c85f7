/* SPDX-License-Identifier: BSD-3-Clause */
/* A C host linked with the companion's import library, as a program that
 * includes lorvane_companion.h and links lorvane_companion at build time
 * is. Its import table must name undecorated exports of
 * lorvane_companion.dll (on 32-bit x86 the import library maps the
 * __stdcall symbols, lorvane_nig_call@80, to them); run, it checks that the
 * calls reach the DLL: the implied volatility of a Black-Scholes price
 * gives the volatility back, and the put-call parity holds. */
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "lorvane_companion.h"

int main(void) {
    const double S = 100.0, K = 110.0, T = 0.5, r = 0.03, q = 0.01;
    const double call = lorvane_nig_call(S, K, T, r, q, 15.0, -3.0, 0.5, NAN, NAN);
    const double put = lorvane_nig_put(S, K, T, r, q, 15.0, -3.0, 0.5, NAN, NAN);
    const double parity = S * exp(-q * T) - K * exp(-r * T);
    const double price = lorvane_bs_price(S, K, T, r, q, 0.25, LORVANE_OPTION_CALL);
    const double vol = lorvane_bs_implied_vol(price, S, K, T, r, q, LORVANE_OPTION_CALL);
    const double drift = lorvane_martingale_mu(r - q, 15.0, -3.0, 0.5);
    printf("lorvane %s: call %.17g put %.17g parity %.17g vol %.17g drift %.17g\n", lorvane_version(), call,
           put, parity, vol, drift);
    return fabs(call - put - parity) < 1e-9 && fabs(vol - 0.25) < 1e-15 && drift == drift ? 0 : 1;
}
