#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-3-Clause
"""Reference values for the options layer: NIG calls and puts with a dividend
yield, their Greeks and parameter sensitivities, Black-Scholes implied
volatilities, and the Bessel function K0.

Writes four tables into tests/data (or the directory given), by mpmath alone:

  options_price_reference.csv   truncated calls S e^-qT P1 - K e^-rT P2 over
      [ln(K/S), upper] and puts K e^-rT P2 - S e^-qT P1 over [lower, ln(K/S)]
      on a market grid (one day to 30 years, strikes 10 % to 1000 % of spot),
      masses by tanh-sinh quadrature at 34 digits;
  options_greeks_reference.csv  delta, gamma, theta (-dV/dT), rho and the
      sensitivities to alpha, beta, delta of the same truncated formula, by
      central differences of the price at 30 digits (steps 1e-8 of the
      variable, also for gamma's second difference: truncation below 1e-12
      relative, quadrature noise below 1e-16), the limits held fixed and mu
      either given (held fixed) or the martingale drift for r - q (then
      following r, alpha, beta and delta);
  implied_vol_reference.csv     Black-Scholes prices rounded to double from a
      volatility sigma (50 digits), with the exact vega and what the price
      allows: an implied volatility, none (the rounded price is at or beyond
      a no-arbitrage bound: "above" or "below"), or 0 (the rounded price is
      at the intrinsic value to within its rounding, no time value left);
  bessel_k0_reference.csv       K0(z) and K0(z) / K1(z) at 40 digits.

Every mass is computed twice, on two different subdivisions of the interval
(cuts at the mean and at multiples of the standard deviation, the multiples
differing by a factor 1.37), with the integrand scaled to about 1 at its
largest point; the two must agree to 1e-24 relative (or 1e-30 of the scale),
and the script stops otherwise. Inputs are exact doubles (hexadecimal
floats); ln(K/S), delta T and mu T are formed exactly from them.

Usage: python3 tools/gen/gen_options_reference.py [OUTPUT_DIR [k0|iv|prices|greeks ...]]
       (about half an hour; the four tables can be made in separate runs)
"""
import math
import os
import random
import sys

import mpmath
from mpmath import mp, mpf

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_nig_reference as nig  # noqa: E402  (its fast K1 and density)


def martingale_mu(r, alpha, beta, delta):
    """The martingale drift for rate r (r - q), exact at the working precision."""
    return r - delta * (mpmath.sqrt(alpha * alpha - beta * beta) -
                        mpmath.sqrt(alpha * alpha - (beta + 1) * (beta + 1)))


def law_scales(alpha, beta, delta, mu):
    gamma = mpmath.sqrt(alpha * alpha - beta * beta)
    return mu + delta * beta / gamma, mpmath.sqrt(delta * alpha * alpha / gamma ** 3)


STEPS = [0.7, 1.5, 3, 6, 12, 25, 50, 100, 200, 400, 800, 1600]


def mass_on(alpha, beta, delta, mu, lower, upper, stretch):
    """The mass of [lower, upper] with cuts at the mean and at stretch times
    the multiples STEPS of the standard deviation, the density divided by its
    largest value over the interval's ends and the mean inside it."""
    if not lower < upper:
        return mpf(0), mpf(0), mpf(0)
    mean, sd = law_scales(alpha, beta, delta, mu)
    cuts = {lower, upper}
    for c in [mean] + [mean + stretch * s * sd for s in STEPS] + [mean - stretch * s * sd for s in STEPS]:
        if lower < c < upper:
            cuts.add(c)
    points = sorted(cuts)
    probes = [lower, upper] + ([mean] if lower < mean < upper else [])
    scale = max(nig.density(p, alpha, beta, delta, mu) for p in probes)
    if scale == 0:
        return mpf(0), mpf(0), mpf(0)
    value, error = mpmath.quad(lambda t: nig.density(t, alpha, beta, delta, mu) / scale, points,
                               error=True, maxdegree=10)
    return value * scale, error * scale, scale


def mass(alpha, beta, delta, mu, lower, upper):
    """The mass, confirmed on two subdivisions."""
    if not lower < upper:
        return mpf(0)
    a, ea, scale = mass_on(alpha, beta, delta, mu, lower, upper, 1)
    b, eb, _ = mass_on(alpha, beta, delta, mu, lower, upper, 1.37)
    tolerance = max(mpf(10) ** -24 * abs(a), mpf(10) ** -30 * scale)
    if abs(a - b) > tolerance:
        raise RuntimeError("subdivisions disagree: %s %s for %s" % (a, b, (alpha, beta, delta, mu, lower, upper)))
    return a


def option(call, S, K, T, r, q, alpha, beta, delta, mu, limit):
    """Price and masses of the truncated call or put."""
    k = mpmath.log(K / S)
    lo, hi = (k, limit) if call else (limit, k)
    p1 = mass(alpha, beta + 1, delta * T, mu * T, lo, hi)
    p2 = mass(alpha, beta, delta * T, mu * T, lo, hi)
    spot = S * mpmath.exp(-q * T)
    strike = K * mpmath.exp(-r * T)
    price = spot * p1 - strike * p2 if call else strike * p2 - spot * p1
    return price, p1, p2


def limits_for(alpha, beta, delta, mu, T):
    """Generous explicit limits (doubles): the means of the law and of its tilt
    at T, 12 standard deviations and 35 decay lengths of the tail beyond."""
    a, b, d, m, t = (float(v) for v in (alpha, beta, delta, mu, T))
    g0 = math.sqrt(a * a - b * b)
    g1 = math.sqrt(a * a - (b + 1) ** 2)
    mean1 = m * t + d * t * (b + 1) / g1
    sd1 = math.sqrt(d * t * a * a / g1 ** 3)
    mean0 = m * t + d * t * b / g0
    sd0 = math.sqrt(d * t * a * a / g0 ** 3)
    upper = mean1 + 12 * sd1 + 35 / (a - b - 1)
    lower = mean0 - 12 * sd0 - 35 / (a + b)
    return lower, upper


def hexes(values):
    return ",".join(float(v).hex() for v in values)


def fmt(v):
    return mpmath.nstr(v, 30, min_fixed=1, max_fixed=0)


# ---------------------------------------------------------------------------
# Prices on a market grid

# The full grid for an equity-like law; a heavier-tailed law at the ends of
# the maturities.
PRICE_GRIDS = [
    ((15.0, -5.0, 0.5), [1 / 365, 1 / 52, 0.25, 1.0, 5.0, 30.0], [0.1, 0.5, 0.9, 1.0, 1.1, 2.0, 10.0]),
    ((6.0, -1.0, 0.6), [1 / 365, 30.0], [0.5, 1.0, 2.0]),
]


def write_prices(path):
    mp.dps = 34
    S, r, q = 100.0, 0.03, 0.01
    with open(path, "w") as f:
        f.write("# Truncated NIG calls and puts with a dividend yield, masses by mpmath tanh-sinh "
                "quadrature at 34 digits on two subdivisions; generated by "
                "python3 tools/gen/gen_options_reference.py\n")
        f.write("kind,S,K,T,r,q,alpha,beta,delta,mu,limit,price,p1,p2\n")
        for (alpha, beta, delta), maturities, moneyness in PRICE_GRIDS:
            mu = float(martingale_mu(mpf(r - q), mpf(alpha), mpf(beta), mpf(delta)))
            for T in maturities:
                lower, upper = limits_for(alpha, beta, delta, mu, T)
                for m in moneyness:
                    K = S * m
                    for call in (True, False):
                        limit = upper if call else lower
                        inputs = [S, K, T, r, q, alpha, beta, delta, mu, limit]
                        price, p1, p2 = option(call, *(mpf(v) for v in inputs))
                        f.write("%s,%s,%s,%s,%s\n" % ("call" if call else "put", hexes(inputs),
                                                      fmt(price), fmt(p1), fmt(p2)))
                        f.flush()


# ---------------------------------------------------------------------------
# Greeks and parameter sensitivities

GREEK_CASES = [  # kind, S, K, T, r, q, alpha, beta, delta, mu (None: martingale)
    ("call", 100, 95, 0.5, 0.03, 0.01, 15, -5, 0.5, None),
    ("put", 100, 95, 0.5, 0.03, 0.01, 15, -5, 0.5, None),
    ("call", 100, 100, 1 / 365, 0.03, 0.0, 15, -5, 0.5, None),      # one day, at the money
    ("put", 100, 99, 1 / 365, 0.03, 0.0, 15, -5, 0.5, None),        # one day
    ("call", 100, 300, 1, 0.03, 0.02, 8, -3, 0.25, None),           # deep out of the money
    ("put", 100, 30, 1, 0.03, 0.02, 8, -3, 0.25, None),             # deep out of the money
    ("call", 100, 40, 2, 0.03, 0.02, 8, -3, 0.25, None),            # deep in the money
    ("put", 100, 180, 2, 0.03, 0.02, 8, -3, 0.25, None),            # deep in the money
    ("call", 100, 110, 0.25, 0.05, 0.02, 6, -1, 0.6, 0.2),          # mu given, held fixed
    ("put", 100, 90, 0.25, 0.05, 0.02, 6, -1, 0.6, -0.1),           # mu given, held fixed
    ("call", 100, 100, 1, 0.03, 0.0, 100, 0, 4, None),              # near-normal, 20 % vol
    ("put", 100, 100, 0.5, 0.02, 0.0, 3, -1, 1.5, None),            # about 80 % vol
    ("call", 100, 200, 30, 0.03, 0.01, 15, -5, 0.5, None),          # 30 years
    ("call", 100, 100, 0.25, 0.0, 0.0, 40, -5, 0.02, None),         # about 2 % vol
]


def greeks_row(kind, S, K, T, r, q, alpha, beta, delta, mu_given, limit):
    call = kind == "call"
    follow = mu_given is None

    def V(S=S, K=K, T=T, r=r, alpha=alpha, beta=beta, delta=delta):
        mu = martingale_mu(r - q, alpha, beta, delta) if follow else mu_given
        return option(call, S, K, T, r, q, alpha, beta, delta, mu, limit)[0]

    def d1(name, value, h):
        return (V(**{name: value + h}) - V(**{name: value - h})) / (2 * h)

    price = V()
    hS = S * mpf(10) ** -8
    gamma = (V(S=S + hS) - 2 * price + V(S=S - hS)) / (hS * hS)
    step = mpf(10) ** -8
    return [price, d1("S", S, S * step), gamma, -d1("T", T, T * step), d1("r", r, step),
            d1("alpha", alpha, alpha * step), d1("beta", beta, step),
            d1("delta", delta, delta * step)]


def write_greeks(path):
    mp.dps = 30
    with open(path, "w") as f:
        f.write("# Greeks and parameter sensitivities of the truncated NIG call and put: central "
                "differences of the price by mpmath at 30 digits, limits held fixed; mu "
                "'martingale' follows r - q and the law. Generated by "
                "python3 tools/gen/gen_options_reference.py\n")
        f.write("kind,S,K,T,r,q,alpha,beta,delta,mu,limit,price,delta_s,gamma,theta,rho,"
                "d_alpha,d_beta,d_delta\n")
        # A slice of the cases, "first:last", to make the table in parts.
        first, last = (int(v) for v in os.environ.get("LORVANE_GREEK_CASES", "0:%d" % len(GREEK_CASES)).split(":"))
        for kind, S, K, T, r, q, alpha, beta, delta, mu in GREEK_CASES[first:last]:
            mu_for_limits = mu if mu is not None else float(martingale_mu(mpf(r - q), mpf(alpha), mpf(beta), mpf(delta)))
            lower, upper = limits_for(alpha, beta, delta, mu_for_limits, T)
            limit = upper if kind == "call" else lower
            inputs = [float(v) for v in (S, K, T, r, q, alpha, beta, delta)]
            row = greeks_row(kind, *(mpf(v) for v in inputs),
                             None if mu is None else mpf(float(mu)), mpf(limit))
            mu_field = "martingale" if mu is None else float(mu).hex()
            f.write("%s,%s,%s,%s,%s\n" % (kind, hexes(inputs), mu_field, float(limit).hex(),
                                          ",".join(fmt(v) for v in row)))
            f.flush()


# ---------------------------------------------------------------------------
# Implied volatility


def black_scholes(call, S, K, T, r, q, sigma):
    F = S * mpmath.exp((r - q) * T)
    sd = sigma * mpmath.sqrt(T)
    d1 = mpmath.log(F / K) / sd + sd / 2
    d2 = d1 - sd
    D = mpmath.exp(-r * T)
    if call:
        return D * (F * mpmath.ncdf(d1) - K * mpmath.ncdf(d2))
    return D * (K * mpmath.ncdf(-d2) - F * mpmath.ncdf(-d1))


def black_vega(S, K, T, r, q, sigma):
    F = S * mpmath.exp((r - q) * T)
    sd = sigma * mpmath.sqrt(T)
    d1 = mpmath.log(F / K) / sd + sd / 2
    return mpmath.exp(-r * T) * F * mpmath.npdf(d1) * mpmath.sqrt(T)


def iv_row(call, S, K, T, r, q, sigma):
    args = [mpf(v) for v in (S, K, T, r, q, sigma)]
    exact = black_scholes(call, *args)
    price = float(exact)
    with mpmath.workdps(70):
        check = black_scholes(call, *[mpf(v) for v in (S, K, T, r, q, sigma)])
    if float(check) != price:
        raise RuntimeError("price not settled at 50 digits")
    Sm, Km, Tm, rm, qm = args[:5]
    spot, strike = Sm * mpmath.exp(-qm * Tm), Km * mpmath.exp(-rm * Tm)
    maximum = spot if call else strike
    intrinsic = max(spot - strike if call else strike - spot, 0)
    p = mpf(price)
    if p >= maximum:
        expected = "above"
    elif p <= intrinsic:
        # at the intrinsic value to within the price's rounding: no time value
        expected = "zero" if intrinsic - p <= 2 * mpf(2) ** -52 * intrinsic else "below"
    else:
        expected = "ok"
    return price, black_vega(*args), expected


def iv_cases():
    cases = []
    for sigma in [0.001, 0.01, 0.1, 0.3, 1.0, 2.0, 5.0]:
        for T in [1 / 365, 7 / 365, 0.25, 1.0, 5.0, 30.0]:
            for z in [-10, -6, -3, -1, -0.1, 0, 0.1, 1, 3, 6, 10]:
                for r, q in [(0.05, 0.0), (-0.01, 0.03)]:
                    for call in (True, False):
                        cases.append((call, 100.0, z, T, r, q, sigma))
    rng = random.Random(19)
    for _ in range(400):
        sigma = 10 ** rng.uniform(-3, math.log10(5))
        T = 10 ** rng.uniform(math.log10(1 / 365), math.log10(30))
        cases.append((rng.random() < 0.5, rng.uniform(1, 1000), rng.uniform(-10, 10), T,
                      rng.uniform(-0.02, 0.1), rng.uniform(0, 0.05), sigma))
    return cases


def write_iv(path):
    mp.dps = 50
    with open(path, "w") as f:
        f.write("# Black-Scholes prices rounded to double from sigma (mpmath, 50 digits), the "
                "exact vega, and what the rounded price allows (ok, zero, above, below). "
                "z = ln(F/K) / (sigma sqrt T). Generated by python3 tools/gen/gen_options_reference.py\n")
        f.write("kind,S,K,T,r,q,sigma,price,vega,expected\n")
        for call, S, z, T, r, q, sigma in iv_cases():
            F = mpf(S) * mpmath.exp(mpf(r - q) * mpf(T))
            K = float(F * mpmath.exp(-mpf(z) * mpf(sigma) * mpmath.sqrt(mpf(T))))
            price, vega, expected = iv_row(call, S, K, T, r, q, sigma)
            if not price > 0:
                continue
            f.write("%s,%s,%s,%s,%s\n" % ("call" if call else "put", hexes((S, K, T, r, q, sigma)),
                                          price.hex(), mpmath.nstr(vega, 25), expected))


# ---------------------------------------------------------------------------
# K0


def write_k0(path):
    mp.dps = 40
    with open(path, "w") as f:
        f.write("# Bessel K0(z) and K0(z)/K1(z) by mpmath at 40 digits; generated by "
                "python3 tools/gen/gen_options_reference.py\n")
        f.write("z,k0,ratio\n")
        zs = [1e-300, 1e-30, 1e-8, 1e-3, 0.1, 0.5, 1.0, 1.5, 1.999, 2.0, 2.001, 2.5, 3.7, 5.0,
              7.999, 8.0, 8.001, 12.5, 20.0, 50.0, 100.0, 300.0, 700.0]
        for z in zs:
            zm = mpf(z)
            k0 = mpmath.besselk(0, zm)
            ratio = k0 / mpmath.besselk(1, zm)
            f.write("%s,%s,%s\n" % (float(z).hex(), fmt(k0), fmt(ratio)))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "tests/data"
    only = sys.argv[2:] if len(sys.argv) > 2 else ["k0", "iv", "prices", "greeks"]
    if "k0" in only:
        write_k0(os.path.join(out, "bessel_k0_reference.csv"))
    if "iv" in only:
        write_iv(os.path.join(out, "implied_vol_reference.csv"))
    if "prices" in only:
        write_prices(os.path.join(out, "options_price_reference.csv"))
    if "greeks" in only:
        write_greeks(os.path.join(out, "options_greeks_reference.csv"))


if __name__ == "__main__":
    main()
