/* SPDX-License-Identifier: BSD-3-Clause */
/* The companion's distribution functions through the installed umbrella
 * header: both tails, a quantile round trip, the risk measures, and a fit
 * to a sample of the law's own quantiles. */
#include <lorvane_companion.h>
#include <math.h>
#include <stdio.h>

int main(void) {
    const double alpha = 60.0, beta = -6.0, delta = 0.012, mu = 0.0012;
    const double c = lorvane_nig_cdf(-0.05, alpha, beta, delta, mu);
    const double s = lorvane_nig_sf(-0.05, alpha, beta, delta, mu);
    const double q = lorvane_nig_ppf(0.01, alpha, beta, delta, mu);
    const double back = lorvane_nig_cdf(q, alpha, beta, delta, mu);
    const double var = lorvane_nig_value_at_risk(0.01, alpha, beta, delta, mu);
    const double es = lorvane_nig_expected_shortfall(0.01, alpha, beta, delta, mu);
    double sample[400];
    lorvane_nig_fit_result fit;
    int i, status;
    for (i = 0; i < 400; ++i) sample[i] = lorvane_nig_ppf((i + 0.5) / 400.0, alpha, beta, delta, mu);
    status = lorvane_nig_fit(sample, 400, &fit);
    printf("%s cdf %.17g sf %.17g VaR %.17g ES %.17g fit %s alpha %.6g\n", lorvane_version(), c, s,
           var, es, lorvane_nig_fit_status_message(status), fit.alpha);
    if (fabs(c + s - 1.0) > 1e-15 || fabs(back - 0.01) > 1e-15 || var != -q || !(es > var) ||
        status != LORVANE_NIG_FIT_OK || fabs(fit.alpha / alpha - 1.0) > 0.2)
        return 1;
    return 0;
}
