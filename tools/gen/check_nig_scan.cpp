// SPDX-License-Identifier: BSD-3-Clause
// check_nig_scan: the library's masses and call prices against a reference
// table, next to the double-exponential rule run over the whole interval
// (never cut at the law's peak), so that the effect of the cut shows.
//
// usage: check_nig_scan REFERENCE.csv [--cases]
//
// The table has the columns S,K,T,r,alpha,beta,delta,mu,upper,price,p1,p2
// (inputs as exact doubles, reference values with 25 or more digits); see
// tools/gen/gen_nig_scan_reference.py. The summary counts the prices whose error
// exceeds 1e-10 of the price plus 1e-13 of the spot, and the largest mass
// error, for both evaluations. --cases adds one line per option: the first
// pass's node spacing at each law's peak in units of its scale, the errors,
// and whether the interval was cut.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/csv.h"
#include "lorvane.h"
#include "nig/nig_peak.h"
#include "nig/nig_probability.h"

namespace {

using namespace lorvane::detail;

constexpr double priceRelativeTolerance = 1e-10;
constexpr double priceSpotTolerance = 1e-13;

struct Tally {
    int pricesOff = 0;
    long double worstMassError = 0;
    long double worstPriceError = 0;  // relative to the tolerance: above 1 is off

    void add(double price, long double refPrice, double p1, long double refP1, double p2,
             long double refP2, double S) {
        const long double priceError =
            std::fabs(price - refPrice) /
            (priceRelativeTolerance * std::fabs(refPrice) + priceSpotTolerance * S);
        if (!(priceError <= 1)) ++pricesOff;
        if (!(priceError <= worstPriceError)) worstPriceError = priceError;
        for (const long double e : {std::fabs(p1 - refP1), std::fabs(p2 - refP2)})
            if (!(e <= worstMassError)) worstMassError = e;
    }
};

int usage(const char* message) {
    std::fprintf(stderr, "check_nig_scan: %s\nusage: check_nig_scan REFERENCE.csv [--cases]\n",
                 message);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) return usage("expected a reference table");
    const bool cases = argc == 3 && std::strcmp(argv[2], "--cases") == 0;
    if (argc == 3 && !cases) return usage("unknown option");
    std::ifstream in(argv[1]);
    if (!in) return usage("cannot open the reference table");
    const lorvane::csv::Table table = lorvane::csv::readTable(in);

    Tally library, whole;
    int rows = 0, cut = 0;
    for (const auto& row : table.rows) {
        const std::vector<std::string>& f = row.fields;
        if (f.size() != 12) return usage("a row does not have 12 columns");
        double v[9];
        for (int i = 0; i < 9; ++i) v[i] = std::strtod(f[i].c_str(), nullptr);
        const long double refPrice = std::strtold(f[9].c_str(), nullptr);
        const long double refP1 = std::strtold(f[10].c_str(), nullptr);
        const long double refP2 = std::strtold(f[11].c_str(), nullptr);
        const double S = v[0], K = v[1], T = v[2], r = v[3], alpha = v[4], beta = v[5];
        const double dT = T * v[6], mT = T * v[7], upper = v[8];
        const double lo = std::log(K / S);
        const double discount = std::exp(-(T * r));

        const double p1 = NIG_Prob_BS_style(alpha, beta + 1.0, dT, mT, lo, upper);
        const double p2 = NIG_Prob_BS_style(alpha, beta, dT, mT, lo, upper);
        const double price = NIG_Call_BS_style(S, K, T, r, alpha, beta, v[6], v[7], upper);
        library.add(price, refPrice, p1, refP1, p2, refP2, S);

        const double w1 = nigProbabilityWhole(alpha, beta + 1.0, dT, mT, lo, upper);
        const double w2 = nigProbabilityWhole(alpha, beta, dT, mT, lo, upper);
        const double wholePrice = w1 * S - (w2 * discount) * K;
        whole.add(wholePrice, refPrice, w1, refP1, w2, refP2, S);

        const double spacing1 = nigPeakSpacing(nigPeak(alpha, beta + 1.0, dT), lo - mT, upper - mT);
        const double spacing2 = nigPeakSpacing(nigPeak(alpha, beta, dT), lo - mT, upper - mT);
        const bool wasCut = nigCallPieces(alpha, beta, dT, mT, lo, upper).moved;
        cut += wasCut;
        ++rows;
        if (cases)
            std::printf(
                "alpha=%g beta=%g delta=%g T=%.6g K=%g upper=%g spacing=%.3g,%.3g cut=%d "
                "massErr=%.2Le,%.2Le wholeMassErr=%.2Le,%.2Le priceErr=%.2Le wholePriceErr=%.2Le\n",
                alpha, beta, v[6], T, K, upper, spacing1, spacing2, wasCut, std::fabs(p1 - refP1),
                std::fabs(p2 - refP2), std::fabs(w1 - refP1), std::fabs(w2 - refP2),
                std::fabs(price - refPrice) / std::fabs(refPrice),
                std::fabs(wholePrice - refPrice) / std::fabs(refPrice));
    }
    std::printf("%d options, %d cut at the peak\n", rows, cut);
    std::printf("%-22s %14s %18s %22s\n", "evaluation", "prices off", "worst mass error",
                "worst price / tol");
    std::printf("%-22s %14d %18.2Le %22.3Lg\n", "library", library.pricesOff,
                library.worstMassError, library.worstPriceError);
    std::printf("%-22s %14d %18.2Le %22.3Lg\n", "rule on whole interval", whole.pricesOff,
                whole.worstMassError, whole.worstPriceError);
    return 0;
}
