// SPDX-License-Identifier: BSD-3-Clause
// Call prices and their masses over a scan of market inputs: seven laws,
// maturities from half a day to ten years, strikes from 30 % to 300 % of the
// spot, upper limits from 3 to 30, against mpmath at 30 digits
// (tools/gen/gen_nig_scan_reference.py). Short horizons make the law's peak far
// narrower than the interval, which the rule over the whole interval steps
// over; the mass cuts the interval at the peak there, and leaves the rule
// alone, bit for bit, where the peak is resolved.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "lorvane.h"
#include "martingale_drift.h"
#include "nig/nig_peak.h"
#include "nig/nig_probability.h"
#include "reference_table.h"

namespace {

using lorvane::test::martingaleMu;
using namespace lorvane::detail;
using lorvane::test::absoluteWithin;
using lorvane::test::callPrice;
using lorvane::test::checkReferenceTable;
using lorvane::test::optionColumns;
using lorvane::test::readReferenceTable;
using lorvane::test::ReferenceCheck;

constexpr double priceRelativeTolerance = 1e-10;
constexpr double priceSpotTolerance = 1e-13;
constexpr double massTolerance = 1e-13;

struct Option {
    double S, K, T, r, alpha, beta, delta, mu, upper;
};

double price(const Option& o) {
    return NIG_Call_BS_style(o.S, o.K, o.T, o.r, o.alpha, o.beta, o.delta, o.mu, o.upper);
}

bool withinPriceTolerance(double computed, long double reference, double S) {
    return std::fabs(computed - reference) <=
           priceRelativeTolerance * std::fabs(reference) + priceSpotTolerance * S;
}

// The two masses of the price by the rule over the whole interval.
struct WholeMasses {
    double p1, p2;
};

WholeMasses wholeMasses(const Option& o) {
    const double lo = std::log(o.K / o.S), dT = o.T * o.delta, mT = o.T * o.mu;
    return {nigProbabilityWhole(o.alpha, o.beta + 1.0, dT, mT, lo, o.upper),
            nigProbabilityWhole(o.alpha, o.beta, dT, mT, lo, o.upper)};
}

bool sameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The mass of the law (tilt 1: its tilted law) over the option's interval.
double mass(const std::vector<double>& v, double tilt) {
    const double S = v[0], K = v[1], T = v[2], alpha = v[4], beta = v[5], delta = v[6], mu = v[7], upper = v[8];
    return NIG_Prob_BS_style(alpha, beta + tilt, T * delta, T * mu, std::log(K / S), upper);
}

TEST(NigScan, EveryPriceAndMassMatchesTheReference) {
    const auto table = readReferenceTable("nig_scan_reference.csv");
    const auto priceBound = [](const std::vector<double>& v, long double reference) {
        return priceRelativeTolerance * std::fabs(reference) + priceSpotTolerance * v[0];
    };
    const ReferenceCheck checks[] = {
        {optionColumns, "price", callPrice, priceBound},
        {optionColumns, "p1", [](const auto& v) { return mass(v, 1.0); }, absoluteWithin(massTolerance)},
        {optionColumns, "p2", [](const auto& v) { return mass(v, 0.0); }, absoluteWithin(massTolerance)},
    };
    for (const auto& check : checks) {
        const auto report = checkReferenceTable(table, check);
        EXPECT_GE(report.checked, 1000u) << check.reference;
        EXPECT_TRUE(report.failures.empty()) << check.reference << ": " << report.summary();
    }
    int cut = 0;
    for (const auto& row : table.rows) {
        const std::vector<double> v = lorvane::csv::numbers(row.fields);
        const WholeMasses whole = wholeMasses({v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]});
        cut += !sameBits(mass(v, 1.0), whole.p1) || !sameBits(mass(v, 0.0), whole.p2);
    }
    RecordProperty("options_cut_at_the_peak", cut);
}

// Where neither law's peak is stepped over (nor too narrow for the doubles
// near mu), the price is the whole-interval
// rule's, bit for bit; and that is nearly every option of a quarter or more
// with a strike within a factor two of the spot and upper at most 10.
TEST(NigScan, OrdinaryOptionsKeepTheWholeIntervalRule) {
    const auto table = readReferenceTable("nig_scan_reference.csv");
    int ordinary = 0, ordinaryUncut = 0;
    for (const auto& row : table.rows) {
        const std::vector<double> v = lorvane::csv::numbers(row.fields);
        const Option o{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]};
        const double lo = std::log(o.K / o.S), dT = o.T * o.delta, mT = o.T * o.mu;
        const bool uncut = !nigCallPieces(o.alpha, o.beta, dT, mT, lo, o.upper).moved;
        if (o.T >= 0.25 && o.K >= 0.5 * o.S && o.K <= 2 * o.S && o.upper <= 10) {
            ++ordinary;
            ordinaryUncut += uncut;
        }
        if (!uncut) continue;
        const WholeMasses whole = wholeMasses(o);
        const double wholePrice = whole.p1 * o.S - (whole.p2 * std::exp(-(o.T * o.r))) * o.K;
        EXPECT_TRUE(sameBits(price(o), wholePrice))
            << "alpha=" << o.alpha << " T=" << o.T << " K=" << o.K << " upper=" << o.upper;
    }
    ASSERT_GT(ordinary, 100);
    EXPECT_GE(ordinaryUncut, ordinary * 9 / 10) << ordinaryUncut << " of " << ordinary;
}

// The short-dated prices that came back wrong, one of them above the spot,
// when the rule ran over the whole interval. S = 100, r = 0.03, martingale
// mu; prices from mpmath at 30 digits.
TEST(NigScan, ShortDatedRegressions) {
    const struct {
        double alpha, beta, delta, T, K, upper;
        long double price;
    } cases[] = {
        {15, -5, 0.5, 1 / 365.0, 50, 5, 50.0041106432980753495440058679L},
        {15, -5, 0.5, 1 / 365.0, 80, 5, 20.0073636681003228686778431875L},
        {8, -3, 0.25, 1 / 52.0, 50, 5, 50.0291414723429803833890901374L},
        {3, -1, 0.05, 1 / 365.0, 50, 10, 50.0042544834334635211094522506L},
        {3, -1, 0.05, 1 / 12.0, 50, 5, 50.1292492569884260515521511897L},
        {3, -1, 0.05, 0.25, 50, 20, 50.3867683080987406938406325436L},
    };
    for (const auto& c : cases) {
        const Option o{100,     c.K,    c.T,     0.03,
                       c.alpha, c.beta, c.delta, martingaleMu(0.03, c.alpha, c.beta, c.delta),
                       c.upper};
        EXPECT_TRUE(withinPriceTolerance(price(o), c.price, o.S))
            << c.alpha << " " << c.T << " " << c.K << ": " << price(o);
    }
}

// Where the peak is not strictly inside the interval, or an argument is NaN,
// the interval is never cut.
TEST(NigScan, PeakOutsideTheIntervalOrNanIsNotCut) {
    const NigPeak peak = nigPeak(15, -5, 0.001);
    EXPECT_GT(nigPeakSpacing(peak, -1, 10), peakSpacingLimit);
    EXPECT_EQ(nigPeakSpacing(peak, peak.offset, 10), 0.0);
    EXPECT_EQ(nigPeakSpacing(peak, 0.5, 10), 0.0);
    EXPECT_EQ(nigPeakSpacing(peak, -10, -0.5), 0.0);
    EXPECT_FALSE(nigRuleStepsOverPeak(peak, std::nan(""), 10));
    EXPECT_FALSE(nigRuleStepsOverPeak(nigPeak(std::nan(""), 0, 1), -1, 10));
}

}  // namespace
