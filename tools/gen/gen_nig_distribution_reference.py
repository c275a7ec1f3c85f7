#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-3-Clause
"""Reference values for the NIG law's distribution functions and expected
shortfall, computed with mpmath alone at 40 digits.

Writes tests/data/nig_distribution_reference.csv (or the file given):

  tail,alpha,beta,delta,mu,x,cdf,sf
      P(X <= x) and P(X > x), each integrated on its own (neither is 1 minus
      the other), so each keeps its relative accuracy however small it is.
  es,alpha,beta,delta,mu,p,q,es
      a lower-tail level p (an exact double), its quantile q and the
      expected shortfall -E[X | X <= q], from
      ES = -q + (1/p) * integral_{-inf}^{q} (q - x) f(x) dx.

Laws cover the body, both far tails (|x - mu| up to 1e4 delta), heavy tails
(alpha delta = 1e-3), narrow laws (delta = 1e-6), strong skew (|beta| =
0.999 alpha), a wide exponent (delta gamma > 100) and points whose tail mass
is near the bottom of the double range (about 1e-285).

The method is independent of the library's: the law as a normal
variance-mean mixture, X = mu + beta Z + sqrt(Z) N with Z inverse Gaussian,
so P(X <= x) = E[Phi((x - mu - beta Z) / sqrt Z)] and
E[(q - X)^+] = E[sqrt Z (t Phi(t) + phi(t))], integrals over ln Z of
elementary functions (no Bessel function). Every integrand is scaled to
about 1 before quadrature (divided by its largest value, found on a grid;
mpmath's quad stops on an absolute error). Every value is computed on two
different subdivisions with two quadrature methods (tanh-sinh and
Gauss-Legendre), which must agree to 1e-20; the two sides of every point
must add up to 1 within 1e-20 (masses below 1e-300, far outside the
double range, only to 1e-3). With --cross-check, for two laws the point
nearest the mean is also integrated from the density itself, each tail
from its own side (K1 by its series, checked against mpmath.besselk at
start-up): slow, and not needed for the table.
Inputs are exact doubles, written as hexadecimal floats.

Usage: /usr/bin/python3 tools/gen/gen_nig_distribution_reference.py [OUTPUT] [--jobs N]
(about half an hour of one core)
"""
import argparse
import multiprocessing
import os
import sys

import mpmath
from mpmath import mp, mpf

mp.dps = 40
AGREEMENT = mpf(10) ** -20
TINY = mpf(10) ** -300

LAWS = [  # alpha, beta, delta, mu, label
    (1.5, 0.3, 1.0, 0.2, "body"),
    (60.0, -6.0, 0.012, 0.0012, "daily returns"),
    (10.0, 9.99, 0.5, 0.0, "skewed right, beta = 0.999 alpha"),
    (10.0, -9.99, 0.5, 0.0, "skewed left, beta = -0.999 alpha"),
    (1e-3, 5e-4, 1.0, 0.0, "heavy, alpha delta = 1e-3"),
    (2e-3, -1.998e-3, 0.5, 1.0, "heavy and skewed left"),
    (2.0, 0.4, 1e-6, 0.05, "narrow, delta = 1e-6"),
    (1e3, 300.0, 1e-6, 0.0, "narrow and heavy, alpha delta = 1e-3"),
    (100.0, 30.0, 2.0, 0.0, "wide exponent, delta gamma = 191"),
    (400.0, -100.0, 1.0, 0.5, "wide exponent, delta gamma = 387"),
    (0.1, 0.09, 1.0, 0.0, "slow right tail"),
]

# Tail masses at which points are placed on each side.
LEVELS = [1e-3, 1e-10, 1e-50, 1e-150, 1e-285]
# Distances from mu in units of delta for the far tails.
FAR = [10.0, 100.0, 1e3, 1e4]
# Lower-tail levels of the expected shortfall rows (p is then the exact
# mass below the quantile placed there).
ES_LEVELS = [0.05, 0.01, 1e-4, 1e-20, 1e-200]
ES_LAWS = [0, 1, 2, 3, 4, 6, 8, 10]
# With --cross-check, for these laws the point nearest the mean is also
# integrated from the density itself (slow: the Bessel function at 40
# digits), checking the mixture integrals.
CROSS_CHECK_LAWS = [0, 4]


def bessel_k1(z):
    """K1(z) at the working precision, z > 0: the ascending series
    (Abramowitz and Stegun 9.6.11) with enough guard digits for its
    cancellation up to z = 60, the asymptotic series beyond (its smallest
    term is below 1e-50 there). mpmath.besselk agrees (checked at start up
    by check_bessel_k1) but is about a hundred times slower for integer
    order."""
    if z > 60:
        term = mpf(1)
        total = mpf(1)
        k = 1
        while True:
            term *= (4 - (2 * k - 1) ** 2) / (k * 8 * z)
            total += term
            if abs(term) < mpf(10) ** (-mp.dps - 10):
                break
            k += 1
        return mpmath.sqrt(mp.pi / (2 * z)) * mpmath.exp(-z) * total
    with mpmath.workdps(mp.dps + 10 + int(0.87 * z)):  # e^(2z) cancels
        z = mpf(z)
        y = z * z / 4
        half = z / 2
        # I1(z) and the psi series together.
        term = half  # (z/2)^(2k+1) / (k! (k+1)!)
        i1 = mpf(0)
        psi_sum = mpf(0)
        psi_a = -mp.euler      # psi(k + 1)
        psi_b = 1 - mp.euler   # psi(k + 2)
        k = 0
        eps = mpf(10) ** (-mp.dps - 2)
        while True:
            i1 += term
            psi_sum += (psi_a + psi_b) * term
            k += 1
            term *= y / (k * (k + 1))
            psi_a += mpf(1) / k
            psi_b += mpf(1) / (k + 1)
            if term < eps * i1 and k > 2:
                break
        value = 1 / z + mpmath.log(half) * i1 - psi_sum / 2
    return +value


def check_bessel_k1():
    for z in ("1e-8", "0.003", "0.7", "1.999", "2.5", "9.3", "31.7", "59.9", "60.1", "140.3", "3000.5"):
        z = mpf(z)
        ours, theirs = bessel_k1(z), mpmath.besselk(1, z)
        if abs(ours / theirs - 1) > mpf(10) ** -36:
            raise RuntimeError("K1(%s): %s against mpmath's %s" % (z, ours, theirs))


class Law:
    def __init__(self, alpha, beta, delta, mu):
        self.alpha, self.beta, self.delta, self.mu = (mpf(v) for v in (alpha, beta, delta, mu))
        self.gamma = mpmath.sqrt(self.alpha ** 2 - self.beta ** 2)
        self.mean = self.mu + self.delta * self.beta / self.gamma
        self.sd = mpmath.sqrt(self.delta * self.alpha ** 2 / self.gamma ** 3)
        self.decay = 1 / (self.alpha - self.beta)  # of the upper tail
        # The mode's offset from mu: one fixed-point step of
        # beta q = d (alpha K0/K1 + 2/q) from the mean (a breakpoint only).
        q = self.delta * self.alpha / self.gamma
        z = self.alpha * q
        ratio = mpmath.besselk(0, z) / mpmath.besselk(1, z)
        self.mode = self.mu + self.beta * q / (self.alpha * ratio + 2 / q)

    def log_density(self, x):
        d = x - self.mu
        q = mpmath.sqrt(d * d + self.delta ** 2)
        return (mpmath.log(self.alpha * self.delta / mp.pi) + self.delta * self.gamma + self.beta * d
                + mpmath.log(bessel_k1(self.alpha * q)) - mpmath.log(q))

    def scales(self):
        return [self.delta, self.sd, self.decay]

    def upper(self, x, weight_from=None, factors=(1,), method="tanh-sinh"):
        """The integral over [x, inf) of the density (times (t - x) when
        weight_from is set), scaled to about 1 at its largest point."""
        peak = max(x, self.mode)
        log_scale = self.log_density(peak)
        cuts = {x}
        for k in (-3, -1, 0, 1, 3):
            cuts.add(self.mean + k * self.sd)
        cuts.add(self.mode)
        for s in self.scales():
            for k in (1 / mpf(8), 1, 8, 64):
                for f in factors:
                    cuts.add(x + s * k * f)
                    if self.mode > x:
                        cuts.add(self.mode - s * k * f)
        # Beyond 900 decay lengths past the peak the density is below e^-900
        # of its largest value.
        end = peak + 900 * self.decay
        points = [x] + sorted(c for c in cuts if x < c < end) + [end, mpmath.inf]

        def integrand(t):
            v = mpmath.exp(self.log_density(t) - log_scale)
            return v * (t - x) if weight_from else v

        value = mpmath.quad(integrand, points, method=method)
        return value, log_scale


class Mixture:
    """The law as a normal variance-mean mixture: X = mu + beta Z + sqrt(Z) N,
    N standard normal, Z inverse Gaussian with mean delta / gamma and shape
    delta^2. Tail masses are integrals over z = e^u of a normal tail mass
    times the density of Z, elementary functions only (no Bessel function),
    so they check the density-based integrals independently."""

    def __init__(self, law):
        self.law = law

    def log_mixing(self, z):
        law = self.law
        return (mpmath.log(law.delta / mpmath.sqrt(2 * mp.pi)) - mpmath.log(z) * 3 / 2
                + law.delta * law.gamma - (law.delta ** 2 / z + law.gamma ** 2 * z) / 2)

    def log_integrand(self, u, x, kind):
        """kind: 'lower' P(X <= x | z), 'upper' P(X > x | z), 'shortfall'
        E[(x - X)^+ | z]; times the density of u = ln z."""
        law = self.law
        if not self.span_limits[0] < u < self.span_limits[1]:
            # Far outside the span where the integrand lives: below e^-1000
            # of its largest value (it falls double-exponentially in u).
            return mpmath.ninf
        z = mpmath.exp(u)
        s = mpmath.sqrt(z)
        t = (x - law.mu - law.beta * z) / s
        if kind == "lower":
            part = mpmath.log(mpmath.erfc(-t / mpmath.sqrt(2)) / 2)
        elif kind == "upper":
            part = mpmath.log(mpmath.erfc(t / mpmath.sqrt(2)) / 2)
        else:
            # s (t Phi(t) + phi(t)): for t << 0 the two terms cancel to
            # about phi(t) / t^2, so the digits lost grow with ln |t|; from
            # t = -1e6 on, the asymptotic series (its fourth term is below
            # 1e-45 of the first).
            if t < -10 ** 6:
                series = 1 - 3 / t ** 2 + 15 / t ** 4 - 105 / t ** 6
                part = mpmath.log(s * series / t ** 2) - t * t / 2 - mpmath.log(2 * mp.pi) / 2
            else:
                extra = 30 + 2 * int(mpmath.log10(1 + abs(t)))
                with mpmath.workdps(mp.dps + extra):
                    phi = mpmath.exp(-t * t / 2) / mpmath.sqrt(2 * mp.pi)
                    part = mpmath.log(s * (t * mpmath.erfc(-t / mpmath.sqrt(2)) / 2 + phi))
        return part + self.log_mixing(z) + u

    def span(self, x, kind):
        """Where the integrand lives: from a grid in u (step 1/2, at 15
        digits), the span where it is within e^-110 of its largest value,
        with the logarithm of that value."""
        law = self.law
        centre = mpmath.log(law.delta / law.gamma)
        self.span_limits = (mpmath.ninf, mpmath.inf)
        with mpmath.workdps(15):
            grid = [centre + k / mpf(2) for k in range(-200, 201)]
            values = [self.log_integrand(u, x, kind) for u in grid]
        top = max(values)
        live = [u for u, v in zip(grid, values) if v > top - 110]
        if live[0] == grid[0] or live[-1] == grid[-1]:
            raise RuntimeError("the mixing integral reaches the end of its grid at x = %s" % x)
        return live[0] - 1, live[-1] + 1, top

    def integral(self, x, kind, span, pieces, method):
        lo, hi, top = span
        self.span_limits = (lo - 40, hi + 40)
        cuts = [lo + (hi - lo) * k / pieces for k in range(pieces + 1)]
        value = mpmath.quad(lambda u: mpmath.exp(self.log_integrand(u, x, kind) - top),
                            [-mpmath.inf] + cuts + [mpmath.inf], method=method)
        return value * mpmath.exp(top)

    def confirmed(self, x, kind):
        span = self.span(x, kind)
        a = self.integral(x, kind, span, 8, "tanh-sinh")
        b = self.integral(x, kind, span, 11, "gauss-legendre")
        # Masses far below the double range (the tests only require 0 to
        # 1e-289 there) need not agree to the last digits.
        tolerance = AGREEMENT if a > TINY else mpf(10) ** -3
        if abs(a - b) > tolerance * abs(a):
            raise RuntimeError("subdivisions disagree (%s at x = %s): %s vs %s" % (kind, x, a, b))
        return a


def tail_value(law, x, weighted=False):
    """The upper tail from x on two subdivisions; returns the value."""
    a, scale = law.upper(x, weighted, factors=(1,), method="tanh-sinh")
    b, _ = law.upper(x, weighted, factors=(mpf(3) / 5,), method="gauss-legendre")
    if abs(a - b) > AGREEMENT * abs(a):
        raise RuntimeError("subdivisions disagree at x = %s: %s vs %s" % (x, a, b))
    return a * mpmath.exp(scale)


def mirror(law):
    m = Law.__new__(Law)
    Law.__init__(m, law.alpha, -law.beta, law.delta, -law.mu)
    return m


def cdf_sf(law, x):
    mixture = Mixture(law)
    sf = mixture.confirmed(x, "upper")
    cdf = mixture.confirmed(x, "lower")
    if abs(cdf + sf - 1) > AGREEMENT:
        raise RuntimeError("cdf + sf = 1 + %s at x = %s" % (cdf + sf - 1, x))
    return cdf, sf


def cross_check(law, x, cdf, sf):
    """The same masses from the density itself (Bessel function K1), each
    tail integrated from its own side."""
    direct_sf = tail_value(law, x)
    direct_cdf = tail_value(mirror(law), -x)
    for name, a, b in (("sf", sf, direct_sf), ("cdf", cdf, direct_cdf)):
        if abs(a - b) > AGREEMENT * abs(a):
            raise RuntimeError("%s at x = %s: mixture %s, density %s" % (name, x, a, b))


def point_at_level(law, level, side):
    """A point beyond the mode whose tail mass is about level: bisection on
    the log of the density over the local decay rate (a placement only)."""
    target = mpmath.log(level)
    sign = 1 if side > 0 else -1
    rate = law.alpha - sign * law.beta

    def excess(x):
        return law.log_density(x) - mpmath.log(rate) - target

    near = law.mode
    step = max(law.sd, law.delta)
    far = near + sign * step
    while excess(far) > 0:
        near, far = far, far + sign * step
        step *= 2
    for _ in range(200):
        mid = (near + far) / 2
        if excess(mid) > 0:
            near = mid
        else:
            far = mid
    return float(far)


def points_of(law, alpha, beta, delta, mu):
    xs = {float(law.mode), float(law.mean)}
    for k in (-3, -1, 1, 3):
        xs.add(float(law.mean + k * law.sd))
    for k in FAR:
        xs.add(mu + k * delta)
        xs.add(mu - k * delta)
    for level in LEVELS:
        for side in (-1, 1):
            xs.add(point_at_level(law, level, side))
    return sorted(xs)


def fmt(v):
    return mpmath.nstr(v, 30, min_fixed=1, max_fixed=0)


def hexes(values):
    return ",".join(float(v).hex() for v in values)


def law_rows(job):
    """The rows of one law (run in a worker process), kept in a file beside
    the output until the whole table is written, so an interrupted run
    resumes where it stopped."""
    index, output, cross = job
    part = "%s.law%d" % (output, index)
    if os.path.exists(part):
        with open(part) as f:
            return f.read().splitlines()
    mp.dps = 40
    alpha, beta, delta, mu, label = LAWS[index]
    law = Law(alpha, beta, delta, mu)
    rows = ["# %s" % label]
    points = points_of(law, alpha, beta, delta, mu)
    body = min(points, key=lambda x: abs(x - float(law.mean)))
    for x in points:
        cdf, sf = cdf_sf(law, mpf(x))
        if cross and index in CROSS_CHECK_LAWS and x == body:
            cross_check(law, mpf(x), cdf, sf)
        rows.append("tail,%s,%s,%s" % (hexes((alpha, beta, delta, mu, x)), fmt(cdf), fmt(sf)))
    if index in ES_LAWS:
        for level in ES_LEVELS:
            q = mpf(point_at_level(law, level, -1))
            mixture = Mixture(law)
            p_exact = mixture.confirmed(q, "lower")
            p = float(p_exact)
            # The quantile of the double p, one Newton step from q.
            q_p = q + (p - p_exact) / mpmath.exp(law.log_density(q))
            es = -q_p + mixture.confirmed(q_p, "shortfall") / p
            rows.append("es,%s,%s,%s" % (hexes((alpha, beta, delta, mu, p)), fmt(q_p), fmt(es)))
    with open(part, "w") as f:
        f.write("\n".join(rows) + "\n")
    print("law %d done: %s" % (index, label), file=sys.stderr, flush=True)
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("output", nargs="?", default=os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "data",
        "nig_distribution_reference.csv"))
    parser.add_argument("--jobs", type=int, default=1, help="laws computed in parallel")
    parser.add_argument("--cross-check", action="store_true",
                        help="also integrate the density itself at a body point of some laws (slow: "
                             "about an hour of one core per point)")
    args = parser.parse_args()
    check_bessel_k1()
    lines = ["# NIG distribution function and survival function, each integrated from its own side, and "
             "expected shortfall; mpmath at 40 digits, every value confirmed on two subdivisions; "
             "generated by /usr/bin/python3 tools/gen/gen_nig_distribution_reference.py",
             "kind,alpha,beta,delta,mu,point,value1,value2"]
    jobs = [(index, args.output, args.cross_check) for index in range(len(LAWS))]
    with multiprocessing.Pool(args.jobs) as pool:
        for rows in pool.map(law_rows, jobs, chunksize=1):
            lines += rows
    with open(args.output, "w") as f:
        f.write("\n".join(lines) + "\n")
    for index, _, _ in jobs:
        os.remove("%s.law%d" % (args.output, index))


if __name__ == "__main__":
    main()
