/* SPDX-License-Identifier: BSD-3-Clause */
/* The worked-out inputs through the installed second header and the static
 * library: the drift and the limit, then a price with them. */
#include <lorvane.h>
#include <lorvane_inputs.h>
#include <math.h>
#include <stdio.h>

int main(void) {
    const double mu = lorvane_martingale_mu(0.03, 15.0, -5.0, 0.5);
    const double upper = lorvane_safe_upper(15.0, -5.0, 0.5, mu, 1.0, LORVANE_SAFE_UPPER_TOL);
    const double deep = NIG_Call_BS_style(100.0, 1.0, 1.0, 0.03, 15.0, -5.0, 0.5, mu, upper);
    printf("%.17g %.17g %.17g\n", mu, upper, deep);
    /* A deep in-the-money call is worth S - K e^(-rT) when mu is the
     * martingale drift and the cut leaves nothing beyond it. */
    if (fabs(mu - 0.18734833553500491) > 1e-16 || !(upper > 1.0 && upper < 3.0) ||
        fabs(deep - (100.0 - exp(-0.03))) > 1e-9)
        return 1;
    return 0;
}
