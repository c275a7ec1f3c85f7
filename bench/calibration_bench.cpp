// SPDX-License-Identifier: BSD-3-Clause
// Calibration of (alpha, beta, delta) to 90 quotes (6 maturities x 15
// strikes, implied volatilities of a known law with about half a point of
// noise), minimising squared implied-volatility errors, in one run:
//
//   lorvane            lorvane_nig_calibrate with its built-in starts (four,
//                      in lockstep), analytic Jacobian;
//   lorvane_one_start  the same from one start;
//   cos_one_start      the same objective from the same start with prices by
//                      the COS method (Fang and Oosterlee, 2008; N terms per
//                      maturity so that the characteristic function has
//                      fallen below 1e-12 at the last, L = 10) and Eigen's
//                      Levenberg-Marquardt on a forward-difference Jacobian,
//                      as a COS-based calibration is usually run.
//
// Counters: seconds per calibration ("per_fit"), the fitted alpha, beta,
// delta, the RMSE in volatility and the solver's iterations.
#include <benchmark/benchmark.h>

#include <Eigen/Core>
#include <unsupported/Eigen/NonLinearOptimization>
#include <unsupported/Eigen/NumericalDiff>

#include <cmath>
#include <complex>
#include <vector>

#include "lorvane_options.h"

namespace {

constexpr double S = 100, r = 0.03, q = 0.01;
constexpr double pi = 3.141592653589793;
const double maturities[] = {1.0 / 52, 1.0 / 12, 0.25, 0.5, 1, 2};

std::vector<lorvane::Quote> chain() {
    std::vector<lorvane::Quote> quotes;
    int n = 0;
    for (double T : maturities)
        for (int j = 0; j < 15; ++j) {
            const double K = S * std::exp((-2.5 + 5.0 * j / 14) * 0.2 * std::sqrt(T));
            const bool call = K >= S;
            const double price = call ? lorvane::nig_call(S, K, T, r, q, 12, -4, 0.6)
                                      : lorvane::nig_put(S, K, T, r, q, 12, -4, 0.6);
            const double vol = lorvane::bs_implied_vol(call ? lorvane::OptionKind::call : lorvane::OptionKind::put,
                                                       price, S, K, T, r, q) +
                               0.005 * std::sin(12.9898 * ++n);
            quotes.push_back({T, K, call ? LORVANE_OPTION_CALL : LORVANE_OPTION_PUT, std::nan(""), vol,
                              std::nan("")});
        }
    return quotes;
}

const double start[3] = {8, -2.5, 0.15};

void report(benchmark::State& state, double alpha, double beta, double delta, double rmse,
            int iterations) {
    state.counters["per_fit"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["alpha"] = alpha;
    state.counters["beta"] = beta;
    state.counters["delta"] = delta;
    state.counters["rmse"] = rmse;
    state.counters["iterations"] = iterations;
}

void BM_CalibrateLorvane(benchmark::State& state) {
    const auto quotes = chain();
    lorvane::CalibrationResult fit;
    for (auto _ : state) {
        fit = lorvane::nig_calibrate(quotes, S, r, q);
        benchmark::DoNotOptimize(fit);
    }
    report(state, fit.fit.alpha, fit.fit.beta, fit.fit.delta, fit.fit.rmse, fit.fit.total_iterations);
}

void BM_CalibrateLorvaneOneStart(benchmark::State& state) {
    const auto quotes = chain();
    lorvane::CalibrationSettings settings{};
    settings.start_count = 1;
    settings.starts = start;
    lorvane::CalibrationResult fit;
    for (auto _ : state) {
        fit = lorvane::nig_calibrate(quotes, S, r, q, settings);
        benchmark::DoNotOptimize(fit);
    }
    report(state, fit.fit.alpha, fit.fit.beta, fit.fit.delta, fit.fit.rmse, fit.fit.iterations);
}

// The COS method for the puts of one maturity under NIG(alpha, beta, delta T,
// mu T); calls by parity.
struct CosMaturity {
    double T;
    std::vector<std::complex<double>> phi;  // characteristic function at u_k
    double a0, b0;                          // the range of ln(S_T / S)
    int n;
};

CosMaturity cosMaturity(double T, double alpha, double beta, double delta, double mu) {
    const double gamma = std::sqrt(alpha * alpha - beta * beta);
    const double dT = delta * T;
    const double c1 = mu * T + dT * beta / gamma;
    const double c2 = dT * alpha * alpha / (gamma * gamma * gamma);
    const double c4 = 3 * dT * alpha * alpha * (alpha * alpha + 4 * beta * beta) / std::pow(gamma, 7);
    const double half = 10 * std::sqrt(c2 + std::sqrt(c4));
    CosMaturity m{T, {}, c1 - half, c1 + half, 0};
    const double uMax = 28.0 / dT;  // |phi| ~ exp(-dT |u|) below 1e-12 there
    int n = 128;
    while (n < 8192 && n * pi / (m.b0 - m.a0) < uMax) n *= 2;
    m.n = n;
    m.phi.resize(n);
    for (int k = 0; k < n; ++k) {
        const double u = k * pi / (m.b0 - m.a0);
        const std::complex<double> bu(beta, u);
        m.phi[k] = std::exp(std::complex<double>(0, u * mu * T) +
                            dT * (gamma - std::sqrt(alpha * alpha - bu * bu)));
    }
    return m;
}

double cosPrice(const CosMaturity& m, double K, bool call) {
    // y = ln(S_T / K) = x + X, x = ln(S / K), over [x + a0, x + b0].
    const double x = std::log(S / K), a = x + m.a0, b = x + m.b0, w = b - a;
    double sum = 0;
    for (int k = 0; k < m.n; ++k) {
        const double u = k * pi / w;
        // chi_k(a, 0) and psi_k(a, 0) of the put payoff K (1 - e^y)^+ on [a, 0].
        const double ca = std::cos(-u * a), sa = std::sin(-u * a);  // at d = 0: angle u (0 - a)
        const double chi = (ca * 1.0 - std::exp(a) + u * sa) / (1 + u * u);
        const double psi = k == 0 ? -a : sa / u;
        const double vk = 2.0 / w * K * (-chi + psi);
        const std::complex<double> e = m.phi[k] * std::polar(1.0, -u * a + u * x);
        sum += (k == 0 ? 0.5 : 1.0) * e.real() * vk;
    }
    const double put = std::exp(-r * m.T) * sum;
    return call ? put + S * std::exp(-q * m.T) - K * std::exp(-r * m.T) : put;
}

struct CosFunctor {
    using Scalar = double;
    enum { InputsAtCompileTime = Eigen::Dynamic, ValuesAtCompileTime = Eigen::Dynamic };
    using InputType = Eigen::VectorXd;
    using ValueType = Eigen::VectorXd;
    using JacobianType = Eigen::MatrixXd;
    const std::vector<lorvane::Quote>* quotes;
    int inputs() const { return 3; }
    int values() const { return static_cast<int>(quotes->size()); }
    int operator()(const Eigen::VectorXd& p, Eigen::VectorXd& f) const {
        const double scale = std::exp(p[0]);
        const double alpha = 0.5 + scale, beta = scale * std::tanh(p[1]) - 0.5, delta = std::exp(p[2]);
        const double mu = lorvane_martingale_mu(r - q, alpha, beta, delta);
        std::size_t i = 0;
        for (double T : maturities) {
            const CosMaturity m = cosMaturity(T, alpha, beta, delta, mu);
            for (; i < quotes->size() && (*quotes)[i].T == T; ++i) {
                const auto& c = (*quotes)[i];
                const bool call = c.kind == LORVANE_OPTION_CALL;
                const double price = cosPrice(m, c.K, call);
                const double vol = lorvane_bs_implied_vol(price, S, c.K, T, r, q, c.kind);
                f[static_cast<Eigen::Index>(i)] = std::isfinite(vol) ? vol - c.vol : 1.0;
            }
        }
        return 0;
    }
};

void BM_CalibrateCosOneStart(benchmark::State& state) {
    const auto quotes = chain();
    Eigen::VectorXd x(3);
    int iterations = 0;
    double rmse = 0;
    for (auto _ : state) {
        const double scale = start[0] - 0.5;
        x << std::log(scale), std::atanh((start[1] + 0.5) / scale), std::log(start[2]);
        CosFunctor f{&quotes};
        Eigen::NumericalDiff<CosFunctor> numeric(f);
        Eigen::LevenbergMarquardt<Eigen::NumericalDiff<CosFunctor>> lm(numeric);
        lm.parameters.ftol = 1e-13;
        lm.parameters.xtol = 1e-13;
        lm.minimize(x);
        iterations = static_cast<int>(lm.iter);
        Eigen::VectorXd res(quotes.size());
        f(x, res);
        rmse = std::sqrt(res.squaredNorm() / static_cast<double>(quotes.size()));
        benchmark::DoNotOptimize(x);
    }
    const double scale = std::exp(x[0]);
    report(state, 0.5 + scale, scale * std::tanh(x[1]) - 0.5, std::exp(x[2]), rmse, iterations);
}

BENCHMARK(BM_CalibrateLorvane)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CalibrateLorvaneOneStart)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CalibrateCosOneStart)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
