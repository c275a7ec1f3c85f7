#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-3-Clause
"""Writes python/tests/data/nig_distribution_reference.csv: the NIG law's
log-density, distribution function, survival function, quantiles and
expected shortfall at 40 digits with mpmath, the reference of the Python
package's tests (python/tests/test_distribution.py).

The tails come from the law as a normal variance-mean mixture,
X = mu + beta Z + sqrt(Z) N with Z inverse Gaussian (mean delta/gamma,
shape delta^2) and N standard normal:

    sf(x)  = integral over z > 0 of Q((x - mu - beta z) / sqrt(z)) g(z) dz,
    cdf(x) = sf(-x) of the mirrored law NIG(alpha, -beta, delta, -mu),

Q the normal upper tail (erfc, exact however far out) and g the inverse
Gaussian density: each tail from its own side, with no Bessel function. The
integral runs over s = ln z, the integrand divided by its largest value
(found on a grid) so that mpmath's absolute stopping rule acts relative to
the result, between the points where it has fallen by e^-110. Every value
is computed on two subdivisions of that range (9 and 14 equal pieces) and
kept only when the two agree to 1e-32 relative; where both cdf and sf are
above 1e-30, cdf + sf = 1 is checked to 1e-30.

The log-density is the closed form with mpmath's K1. Quantiles solve
ln tail(x) = ln p by Newton's method (the tail's derivative is -+ the
density) inside a bracket narrowed by bisection, to 1e-30 relative in p.
The expected shortfall at level p is -q + E[(q - X)^+] / p, q = ppf(p),
with E[(q - X)^+] = integral of sqrt(z) (d Phi(d) + phi(d)) g(z) dz,
d = (q - mu - beta z) / sqrt(z),
evaluated with 30 guard digits (and 2 log10|d| more for very negative d,
where the sum is about phi(d)/d^2).

Usage:
    /usr/bin/python3 tools/gen/gen_nig_python_reference.py \\
        > python/tests/data/nig_distribution_reference.csv
"""
import sys

import mpmath as mp

mp.mp.dps = 40

# (case, alpha, beta, delta, mu, points): the body, both far tails, heavy
# (alpha delta 1e-3), narrow (delta 1e-6), strongly skewed (beta 0.999
# alpha), near the bottom of the double range, and daily returns.
POINT_CASES = [
    ("symmetric", 1.0, 0.0, 1.0, 0.0, [-3.0, -0.5, 0.0, 1.0, 4.0, 40.0, 650.0]),
    ("wide-skewed", 0.1, 0.09, 1.0, 0.0, [-1500.0, -10.0, 3.0, 1500.0]),
    ("daily", 55.0, -6.0, 0.011, 0.0016, [-4.0, -0.25, -0.03, 0.0, 0.02, 0.12, 2.0]),
    ("heavy", 0.001, 0.0005, 1.0, 0.0, [-1e4, -2.0, 10.0, 1e4]),
    ("narrow", 50.0, 10.0, 1e-6, 0.01, [0.01 - 1e-5, 0.01 - 3e-7, 0.01 + 3e-6, 0.3]),
    ("skewed", 10.0, 9.99, 0.5, 0.0, [-5.0, -0.2, 0.0, 2.0, 200.0]),
    ("left-skewed", 10.0, -9.99, 0.5, 0.2, [-400.0, -3.0, 0.1, 0.6, 4.0]),
]

# (case, alpha, beta, delta, mu, probabilities) for ppf, isf and the
# expected shortfall.
QUANTILE_CASES = [
    ("symmetric", 1.0, 0.0, 1.0, 0.0, [1e-250, 1e-10, 0.01, 0.3]),
    ("daily", 55.0, -6.0, 0.011, 0.0016, [1e-100, 1e-6, 0.01, 0.05, 0.5]),
    ("skewed", 10.0, 9.99, 0.5, 0.0, [1e-12, 0.025]),
    ("narrow", 50.0, 10.0, 1e-6, 0.01, [1e-8, 0.1]),
]


def density(t, alpha, beta, delta, mu):
    gamma = mp.sqrt(alpha * alpha - beta * beta)
    q = mp.sqrt((t - mu) ** 2 + delta * delta)
    return alpha * delta / mp.pi * mp.exp(delta * gamma + beta * (t - mu)) * mp.besselk(1, alpha * q) / q


def log_density(t, alpha, beta, delta, mu):
    gamma = mp.sqrt(alpha * alpha - beta * beta)
    q = mp.sqrt((t - mu) ** 2 + delta * delta)
    return (mp.log(alpha * delta / mp.pi) + delta * gamma + beta * (t - mu)
            + mp.log(mp.besselk(1, alpha * q)) - mp.log(q))


def log_inverse_gaussian(z, mean, shape):
    return (mp.log(shape / (2 * mp.pi * z ** 3)) / 2
            - shape * (z - mean) ** 2 / (2 * mean * mean * z))


def log_normal_upper_tail(u):
    return mp.log(mp.erfc(u / mp.sqrt(2)) / 2)


def log_partial_expectation(d):
    """ln(d Phi(d) + phi(d)) = ln E[(d - N)^+] (positive for every d),
    with guard digits for its cancellation where d is very negative."""
    guard = 30 + (2 * int(mp.log10(-d)) if d < -1 else 0)  # the result is about phi(d)/d^2
    with mp.workdps(mp.mp.dps + guard):
        return mp.log(d * mp.ncdf(d) + mp.npdf(d))


def mixture_integral(log_inner, alpha, beta, delta, pieces):
    """Integral over z > 0 of exp(log_inner(z)) g(z) dz, over s = ln z."""
    gamma = mp.sqrt(alpha * alpha - beta * beta)
    mean, shape = delta / gamma, delta * delta

    def log_h(s):
        z = mp.exp(s)
        return log_inner(z) + log_inverse_gaussian(z, mean, shape) + s

    centre = mp.log(mean)
    grid = [centre + mp.mpf(k) / 4 for k in range(-320, 321)]
    values = [log_h(s) for s in grid]
    top = max(range(len(grid)), key=lambda k: values[k])
    if top in (0, len(grid) - 1):
        raise RuntimeError("the mixture integrand peaks at the edge of the grid")
    peak = values[top]
    lo = next(k for k in range(top, -1, -1) if values[k] < peak - 110 or k == 0)
    hi = next(k for k in range(top, len(grid)) if values[k] < peak - 110 or k == len(grid) - 1)
    if values[lo] > peak - 110 or values[hi] > peak - 110:
        raise RuntimeError("the mixture integrand does not fall off within the grid")
    a, b = grid[lo], grid[hi]
    points = [a + (b - a) * k / pieces for k in range(pieces + 1)]
    return mp.quad(lambda s: mp.exp(log_h(s) - peak), points) * mp.exp(peak)


def upper_tail(x, alpha, beta, delta, mu, pieces):
    return mixture_integral(lambda z: log_normal_upper_tail((x - mu - beta * z) / mp.sqrt(z)),
                            alpha, beta, delta, pieces)


def tail(x, alpha, beta, delta, mu, upper, pieces=9):
    x, alpha, beta, delta, mu = map(mp.mpf, (x, alpha, beta, delta, mu))
    if upper:
        return upper_tail(x, alpha, beta, delta, mu, pieces)
    return upper_tail(-x, alpha, -beta, delta, -mu, pieces)


def checked_tail(x, alpha, beta, delta, mu, upper):
    a = tail(x, alpha, beta, delta, mu, upper, pieces=9)
    b = tail(x, alpha, beta, delta, mu, upper, pieces=14)
    if abs(a - b) > mp.mpf(10) ** -32 * abs(a):
        raise RuntimeError("subdivisions disagree at %r %r: %s %s"
                           % (x, (alpha, beta, delta, mu), a, b))
    return a


def quantile(p, alpha, beta, delta, mu, upper):
    """x with tail(x) = p: Newton's method on ln tail, kept inside a
    bracket that bisection narrows when a Newton step would leave it."""
    p = mp.mpf(p)
    gamma = mp.sqrt(alpha * alpha - beta * beta)
    mean = mu + delta * beta / gamma
    sd = mp.sqrt(delta * alpha * alpha / gamma ** 3)
    sign = 1 if upper else -1  # the tail shrinks as sign * x grows

    def excess(x):  # ln tail(x) - ln p, decreasing in sign * x
        t = tail(x, alpha, beta, delta, mu, upper)
        return mp.log(t / p), t

    # The better of two guesses: the normal law's, and the exponential
    # tail's (the tail falls like exp(-(alpha -+ beta) |x|) far out).
    decay = alpha - sign * beta
    guesses = [mean + sign * sd * mp.sqrt(2 * abs(mp.log(p))),
               mean + sign * (abs(mp.log(p)) / decay)]
    x = min(guesses, key=lambda g: abs(excess(g)[0]))
    # A bracket: near (tail above p) and far (tail below p) in the tail's
    # direction.
    step = sd + 1 / decay
    e, t = excess(x)
    near = far = None
    probe = x
    while near is None or far is None:
        if e > 0:
            near = probe if near is None or sign * probe > sign * near else near
            probe = probe + sign * step
        else:
            far = probe if far is None or sign * probe < sign * far else far
            probe = probe - sign * step
        step *= 2
        if near is None or far is None:
            e, t = excess(probe)
    for _ in range(300):
        e, t = excess(x)
        if e > 0:
            near = x
        else:
            far = x
        newton = x + sign * e * t / density(x, alpha, beta, delta, mu)
        inside = min(near, far) < newton < max(near, far)
        x_new = newton if inside else (near + far) / 2
        if abs(x_new - x) <= mp.mpf(10) ** -34 * (abs(x) + delta):
            x = x_new
            break
        x = x_new
    else:
        raise RuntimeError("no quantile for p=%s" % p)
    check = checked_tail(x, alpha, beta, delta, mu, upper)
    if abs(check - p) > mp.mpf(10) ** -30 * p:
        raise RuntimeError("quantile check failed for p=%s: %s" % (p, check))
    return x


def expected_shortfall(p, alpha, beta, delta, mu, q):
    def log_inner(z):
        root = mp.sqrt(z)
        return mp.log(root) + log_partial_expectation((q - mu - beta * z) / root)

    values = [mixture_integral(log_inner, alpha, beta, delta, pieces) for pieces in (9, 14)]
    if abs(values[0] - values[1]) > mp.mpf(10) ** -32 * abs(values[0]):
        raise RuntimeError("ES subdivisions disagree")
    return -q + values[0] / p


def row(out, case, what, law, argument, value):
    out.write("%s,%s,%r,%r,%r,%r,%r,%s\n" % (case, what, *law, argument,
                                           mp.nstr(value, 25, min_fixed=1, max_fixed=0)))


def main():
    out = sys.stdout
    out.write("# NIG distribution reference at 40 digits with mpmath "
              "(tools/gen/gen_nig_python_reference.py); value to 25 digits\n")
    out.write("case,function,alpha,beta,delta,mu,argument,value\n")
    for case, alpha, beta, delta, mu, points in POINT_CASES:
        law = (alpha, beta, delta, mu)
        for x in points:
            lower = checked_tail(x, *law, upper=False)
            upper = checked_tail(x, *law, upper=True)
            if lower > 1e-30 and upper > 1e-30 and abs(lower + upper - 1) > mp.mpf(10) ** -30:
                raise RuntimeError("cdf + sf != 1 at %r %r: %s" % (x, law, lower + upper - 1))
            row(out, case, "logpdf", law, x, log_density(mp.mpf(x), *map(mp.mpf, law)))
            row(out, case, "cdf", law, x, lower)
            row(out, case, "sf", law, x, upper)
    for case, alpha, beta, delta, mu, probabilities in QUANTILE_CASES:
        law = (alpha, beta, delta, mu)
        mlaw = tuple(map(mp.mpf, law))
        for p in probabilities:
            q = quantile(p, *mlaw, upper=False)
            row(out, case, "ppf", law, p, q)
            row(out, case, "isf", law, p, quantile(p, *mlaw, upper=True))
            row(out, case, "expected_shortfall", law, p,
                expected_shortfall(mp.mpf(p), *mlaw, q))


if __name__ == "__main__":
    main()
