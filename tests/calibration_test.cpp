// SPDX-License-Identifier: BSD-3-Clause
// Calibration of (alpha, beta, delta) to a chain: recovery of a known law
// from its own quotes from every start, one optimum from different starts on
// noisy quotes, weights, and quotes that stop the fit named by their index.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "lorvane_options.h"

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double S = 100, r = 0.03, q = 0.01;

struct Law {
    double alpha, beta, delta;
};

// 6 maturities x 15 strikes from -2.5 to +2.5 standard deviations (20 %
// volatility), puts below the spot and calls above it, quoted as implied
// volatilities (or prices) of the law's prices with worked-out inputs.
std::vector<lorvane::Quote> chainOf(const Law& law, bool asPrices, double noise = 0) {
    std::vector<lorvane::Quote> quotes;
    const double maturities[] = {1.0 / 52, 1.0 / 12, 0.25, 0.5, 1, 2};
    int n = 0;
    for (double T : maturities)
        for (int j = 0; j < 15; ++j) {
            const double K = S * std::exp((-2.5 + 5.0 * j / 14) * 0.2 * std::sqrt(T));
            const bool call = K >= S;
            double price = call ? lorvane::nig_call(S, K, T, r, q, law.alpha, law.beta, law.delta)
                                : lorvane::nig_put(S, K, T, r, q, law.alpha, law.beta, law.delta);
            const auto kind = call ? lorvane::OptionKind::call : lorvane::OptionKind::put;
            double vol = lorvane::bs_implied_vol(kind, price, S, K, T, r, q);
            vol += noise * std::sin(12.9898 * ++n);  // deterministic noise
            if (asPrices) price = lorvane::bs_price(kind, S, K, T, r, q, vol);
            quotes.push_back({T, K, call ? LORVANE_OPTION_CALL : LORVANE_OPTION_PUT,
                              asPrices ? price : nan, asPrices ? nan : vol, nan});
        }
    return quotes;
}

double relative(double a, double b) { return std::fabs(a / b - 1); }

TEST(Calibration, RecoversAKnownLawFromEveryStart) {
    const Law laws[] = {{12, -4, 0.6}, {25, -2, 1.2}, {5, -2, 0.15}};
    const double starts[][3] = {{3, -1, 0.1}, {8, -2.5, 0.2}, {20, -6, 0.5}, {12, 1, 0.3},
                                {40, -10, 2.0}};
    for (const Law& law : laws)
        for (bool asPrices : {false, true}) {
            const auto quotes = chainOf(law, asPrices);
            for (const auto& start : starts) {
                lorvane::CalibrationSettings settings{};
                settings.target = asPrices ? LORVANE_FIT_PRICE : LORVANE_FIT_VOL;
                settings.start_count = 1;
                settings.starts = start;
                const auto fit = lorvane::nig_calibrate(quotes, S, r, q, settings);
                EXPECT_EQ(fit.fit.status, LORVANE_OK);
                EXPECT_EQ(fit.fit.converged, 1);
                EXPECT_LE(relative(fit.fit.alpha, law.alpha), 1e-6)
                    << law.alpha << " from " << start[0] << " " << start[1] << " " << start[2];
                EXPECT_LE(relative(fit.fit.beta, law.beta), 1e-6);
                EXPECT_LE(relative(fit.fit.delta, law.delta), 1e-6);
                EXPECT_EQ(fit.fit.mu, lorvane_martingale_mu(r - q, fit.fit.alpha, fit.fit.beta,
                                                            fit.fit.delta));
                EXPECT_LT(fit.fit.rmse, asPrices ? 1e-9 : 1e-9);
            }
            // The built-in starts.
            lorvane::CalibrationSettings settings{};
            settings.target = asPrices ? LORVANE_FIT_PRICE : LORVANE_FIT_VOL;
            const auto fit = lorvane::nig_calibrate(quotes, S, r, q, settings);
            EXPECT_LE(relative(fit.fit.alpha, law.alpha), 1e-6);
            EXPECT_LE(relative(fit.fit.beta, law.beta), 1e-6);
            EXPECT_LE(relative(fit.fit.delta, law.delta), 1e-6);
        }
}

// Quotes with noise (about half a volatility point) have a best fit that is
// not exact: every start reaches the same one, and the residuals and RMSE
// are those of the returned law.
TEST(Calibration, DifferentStartsReachTheSameOptimum) {
    const auto quotes = chainOf({12, -4, 0.6}, false, 0.005);
    const double starts[][3] = {{3, -1, 0.1}, {8, -2.5, 0.2}, {20, -6, 0.5}, {12, 1, 0.3}};
    const auto best = lorvane::nig_calibrate(quotes, S, r, q);
    ASSERT_EQ(best.fit.status, LORVANE_OK);
    for (const auto& start : starts) {
        lorvane::CalibrationSettings settings{};
        settings.start_count = 1;
        settings.starts = start;
        const auto fit = lorvane::nig_calibrate(quotes, S, r, q, settings);
        EXPECT_LE(relative(fit.fit.alpha, best.fit.alpha), 1e-6) << start[0];
        EXPECT_LE(relative(fit.fit.beta, best.fit.beta), 1e-6) << start[0];
        EXPECT_LE(relative(fit.fit.delta, best.fit.delta), 1e-6) << start[0];
        EXPECT_NEAR(fit.fit.rmse, best.fit.rmse, 1e-9);
    }
    EXPECT_GT(best.fit.rmse, 0.001);
    EXPECT_LT(best.fit.rmse, 0.01);
    double sum = 0;
    ASSERT_EQ(best.residuals.size(), quotes.size());
    for (std::size_t i = 0; i < quotes.size(); ++i) {
        const auto& c = quotes[i];
        const bool call = c.kind == LORVANE_OPTION_CALL;
        const double model =
            call ? lorvane::nig_call(S, c.K, c.T, r, q, best.fit.alpha, best.fit.beta, best.fit.delta)
                 : lorvane::nig_put(S, c.K, c.T, r, q, best.fit.alpha, best.fit.beta, best.fit.delta);
        const double vol = lorvane::bs_implied_vol(call ? lorvane::OptionKind::call : lorvane::OptionKind::put,
                                                   model, S, c.K, c.T, r, q);
        EXPECT_NEAR(best.residuals[i], vol - c.vol, 1e-9) << i;
        sum += best.residuals[i] * best.residuals[i];
    }
    EXPECT_NEAR(best.fit.rmse, std::sqrt(sum / quotes.size()), 1e-12);
}

// A quote of weight 0 does not move the fit, however wrong it is.
TEST(Calibration, WeightZeroQuotesDoNotCount) {
    auto quotes = chainOf({12, -4, 0.6}, false);
    quotes[40].vol *= 1.5;
    quotes[40].weight = 0;
    const auto fit = lorvane::nig_calibrate(quotes, S, r, q);
    EXPECT_LE(relative(fit.fit.alpha, 12), 1e-6);
    EXPECT_LT(fit.fit.rmse, 1e-9);
    EXPECT_GT(std::fabs(fit.residuals[40]), 0.05);
}

// A price outside the no-arbitrage bounds, or a quote that is not a quote,
// stops the fit before it starts, named by its index and the reason.
TEST(Calibration, NamesTheQuoteThatStopsTheFit) {
    const auto good = chainOf({12, -4, 0.6}, true);
    struct Case {
        std::size_t index;
        double price, vol, K;
        int status;
    };
    const lorvane::Quote& c17 = good[17];
    const double spot17 = S * std::exp(-q * c17.T), strike17 = c17.K * std::exp(-r * c17.T);
    const Case cases[] = {
        {17, c17.kind == LORVANE_OPTION_CALL ? spot17 * 1.01 : strike17 * 1.01, nan, c17.K,
         LORVANE_ABOVE_MAXIMUM},
        {5, -0.5, nan, good[5].K, LORVANE_BELOW_INTRINSIC},
        {33, nan, nan, good[33].K, LORVANE_BAD_INPUT},  // neither price nor volatility
        {60, nan, -0.2, good[60].K, LORVANE_BAD_INPUT},
        {71, 1.0, nan, -5.0, LORVANE_BAD_INPUT},
    };
    for (const Case& c : cases) {
        auto quotes = good;
        quotes[c.index].price = c.price;
        quotes[c.index].vol = c.vol;
        quotes[c.index].K = c.K;
        std::vector<double> residuals(quotes.size());
        lorvane_calibration_result result;
        const int status = lorvane_nig_calibrate(quotes.data(), quotes.size(), S, r, q, nullptr,
                                                 residuals.data(), &result);
        EXPECT_EQ(status, c.status) << c.index;
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.bad_quote, static_cast<long>(c.index));
        EXPECT_TRUE(std::isnan(result.alpha));
    }
    // An in-the-money call quoted below its intrinsic value.
    auto quotes = good;
    quotes[2] = {0.5, 80, LORVANE_OPTION_CALL, 19.0, nan, nan};
    lorvane_calibration_result result;
    EXPECT_EQ(lorvane_nig_calibrate(quotes.data(), quotes.size(), S, r, q, nullptr, nullptr, &result),
              LORVANE_BELOW_INTRINSIC);
    EXPECT_EQ(result.bad_quote, 2);
}

TEST(Calibration, BadSettingsAndEmptyChains) {
    const auto quotes = chainOf({12, -4, 0.6}, false);
    lorvane_calibration_result result;
    EXPECT_EQ(lorvane_nig_calibrate(quotes.data(), 0, S, r, q, nullptr, nullptr, &result), LORVANE_BAD_INPUT);
    const double outside[] = {2, 3, 0.5};  // alpha < |beta + 1|
    lorvane_calibration_settings settings{};
    settings.start_count = 1;
    settings.starts = outside;
    EXPECT_EQ(lorvane_nig_calibrate(quotes.data(), quotes.size(), S, r, q, &settings, nullptr, &result),
              LORVANE_BAD_INPUT);
    settings = {};
    settings.target = 9;
    EXPECT_EQ(lorvane_nig_calibrate(quotes.data(), quotes.size(), S, r, q, &settings, nullptr, &result),
              LORVANE_BAD_INPUT);
    EXPECT_EQ(lorvane_nig_calibrate(quotes.data(), quotes.size(), -S, r, q, nullptr, nullptr, &result),
              LORVANE_BAD_INPUT);
    // Three parameters need three quotes of positive weight.
    auto few = quotes;
    for (std::size_t i = 2; i < few.size(); ++i) few[i].weight = 0;
    EXPECT_EQ(lorvane_nig_calibrate(few.data(), few.size(), S, r, q, nullptr, nullptr, &result), LORVANE_BAD_INPUT);
    EXPECT_EQ(result.bad_quote, -1);
    EXPECT_EQ(lorvane_nig_calibrate(quotes.data(), 2, S, r, q, nullptr, nullptr, &result), LORVANE_BAD_INPUT);
    // A rate that puts e^((r - q) T) beyond the doubles: no law prices a
    // quote, and the first one is named.
    EXPECT_EQ(lorvane_nig_calibrate(quotes.data(), quotes.size(), S, 1e10, q, nullptr, nullptr, &result),
              LORVANE_BAD_INPUT);
    EXPECT_EQ(result.bad_quote, 0);
}

}  // namespace
