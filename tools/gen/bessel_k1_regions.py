# SPDX-License-Identifier: BSD-3-Clause
"""Where BesselK1 switches form: the region boundaries and the constants of
the reduced variables. gen_bessel_k1_tables.py writes them into
special/bessel_k1_tables.h for the evaluator; the reference generator and
the error plot take them from here, so that moving a boundary is one edit.
"""
import math

SMALL_END = 0.8            # below: the small-argument form
MID_END = 5.5              # [SMALL_END, MID_END): rows in y = x - MID_SHIFT/x
HIGH_END = 12.5            # [MID_END, HIGH_END): rows in x; above: asymptotic
MID_SHIFT = 3.0
ASYM_SCALE = 60.0
HIGH_OFFSET = int(MID_END)  # high row index = trunc(x) - HIGH_OFFSET

BOUNDARIES = (SMALL_END, MID_END, HIGH_END)


def mid_y(x):
    """The middle rows' variable, y = x - MID_SHIFT / x."""
    return x - MID_SHIFT / x


def mid_x(y):
    """Positive root of x - MID_SHIFT / x = y."""
    return (y + math.sqrt(y * y + 4 * MID_SHIFT)) / 2


def row_ranges(high, root=mid_x):
    """The x range of every row of the three tabulated regions, the last
    asymptotic row ending at high: (region, row, lo, hi). root solves
    x - MID_SHIFT / x = y (mid_x, or a caller's at higher precision)."""
    out = []
    shift = int(MID_SHIFT)
    for k in range(int(mid_y(SMALL_END) + MID_SHIFT), int(mid_y(MID_END) + MID_SHIFT) + 1):
        out.append(("middle", k, max(SMALL_END, root(k - shift)), min(MID_END, root(k - shift + 1))))
    for j in range(int(math.ceil(HIGH_END)) - HIGH_OFFSET):
        out.append(("high", j, max(MID_END, j + HIGH_OFFSET), min(HIGH_END, j + HIGH_OFFSET + 1.0)))
    for k in range(int(ASYM_SCALE / HIGH_END) + 1):
        out.append(("asymptotic", k, max(HIGH_END, ASYM_SCALE / (k + 1)), high if k == 0 else ASYM_SCALE / k))
    return out


def switch_points(root=mid_x):
    """Every argument where the evaluator changes region or row."""
    starts = [lo for _, _, lo, _ in row_ranges(math.inf, root)]
    return sorted(set(BOUNDARIES) | {float(x) for x in starts})
