// SPDX-License-Identifier: BSD-3-Clause
// Calibration of the NIG law (alpha, beta, delta) to a chain of quotes by
// Levenberg-Marquardt (Eigen's port of MINPACK's lmder) on the analytic
// Jacobian, from several starting points.
//
// The quotes are checked first: a price outside the no-arbitrage bounds, or
// a quote that is not a quote (T or K not positive, no price or volatility,
// a negative weight), stops the fit and is named by its index. Each quote is
// then turned into its target (its implied volatility, or its price) once.
//
// The built-in starts are four shapes of the law, (alpha, beta) = (3, -1),
// (8, -2.5), (20, -6) and (12, 1), from strongly to mildly skewed and one
// skewed the other way, each scaled by delta to the variance of the chain's
// median volatility (delta alpha^2 / gamma^3 = sigma^2 per year). The starts
// run in lockstep; one whose parameters come within 1e-3 of another's (in
// the solver's variables) has joined its basin and is dropped, the other
// going on. The fit with the least weighted sum of squares wins.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include <Eigen/Core>
#include <unsupported/Eigen/NonLinearOptimization>

#include "companion/options/calibration_objective.h"
#include "companion/options/implied_vol.h"
#include "companion/options/option_inputs.h"
#include "lorvane_inputs.h"
#include "lorvane_options.h"

namespace lorvane::detail {

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr int defaultMaxIterations = 200;
// A residual for a law that cannot price the chain: large enough that the
// solver rejects the step.
constexpr double unpriceable = 1e3;

struct ChainFunctor {
    using Scalar = double;
    enum { InputsAtCompileTime = Eigen::Dynamic, ValuesAtCompileTime = Eigen::Dynamic };
    using InputType = Eigen::VectorXd;
    using ValueType = Eigen::VectorXd;
    using JacobianType = Eigen::MatrixXd;

    const Chain& chain;
    // The limits of the last law the Jacobian was taken at (the solver's
    // current iterate); the trial steps of the iteration price with them,
    // which changes a price by far less than the step's effect (the limits
    // leave the tail mass of a nearby law). The final residuals are taken
    // with the limits of the final law.
    mutable ChainLimits limits{};
    mutable bool haveLimits = false;
    mutable double limitsLaw[3] = {nan, nan, nan};
    mutable std::vector<double> rowMajor{};

    bool lawMoved(const double (&p)[3]) const {
        for (int j = 0; j < 3; ++j)
            if (!(std::fabs(p[j] - limitsLaw[j]) < 1e-6)) return true;
        return false;
    }

    int inputs() const { return 3; }
    int values() const { return static_cast<int>(chain.quotes.size()); }

    int operator()(const Eigen::VectorXd& x, Eigen::VectorXd& fvec) const {
        const double p[3] = {x[0], x[1], x[2]};
        if (!haveLimits) {
            haveLimits = chainLimits(chain, p, limits);
            for (int j = 0; j < 3; ++j) limitsLaw[j] = p[j];
        }
        if (!haveLimits || !chainResiduals(chain, p, limits, nullptr, fvec.data(), nullptr))
            fvec.setConstant(unpriceable);
        return 0;
    }
    int df(const Eigen::VectorXd& x, Eigen::MatrixXd& fjac) const {
        const double p[3] = {x[0], x[1], x[2]};
        rowMajor.resize(3 * chain.quotes.size());
        // Near convergence the law barely moves: its limits are kept.
        if (!haveLimits || lawMoved(p)) {
            haveLimits = chainLimits(chain, p, limits);
            for (int j = 0; j < 3; ++j) limitsLaw[j] = p[j];
        }
        if (!haveLimits || !chainResiduals(chain, p, limits, nullptr, nullptr, rowMajor.data())) {
            fjac.setZero();
            return 0;
        }
        for (std::size_t i = 0; i < chain.quotes.size(); ++i)
            for (int j = 0; j < 3; ++j) fjac(static_cast<Eigen::Index>(i), j) = rowMajor[3 * i + j];
        return 0;
    }
};

struct StartResult {
    double p[3];
    double sumOfSquares;
    int iterations;
    bool converged;
};

using LmStatus = Eigen::LevenbergMarquardtSpace::Status;

// One start's run of the solver, a step at a time.
struct StartRun {
    ChainFunctor functor;
    Eigen::LevenbergMarquardt<ChainFunctor> lm;
    Eigen::VectorXd x;
    LmStatus status = LmStatus::NotStarted;
    int iterations = 0;
    bool active = true;

    StartRun(const Chain& chain, const double (&start)[3], int maxIterations)
        : functor{chain}, lm(functor), x(3) {
        lm.parameters.ftol = 1e-13;
        lm.parameters.xtol = 1e-13;
        lm.parameters.gtol = 0.0;
        lm.parameters.maxfev = 10 * maxIterations;
        x << start[0], start[1], start[2];
        status = lm.minimizeInit(x);
        active = status != LmStatus::ImproperInputParameters;
    }

    void step(int maxIterations) {
        status = lm.minimizeOneStep(x);
        ++iterations;
        if (status != LmStatus::Running || iterations >= maxIterations) active = false;
    }

    bool converged() const {
        return status == LmStatus::RelativeReductionTooSmall ||
               status == LmStatus::RelativeErrorTooSmall ||
               status == LmStatus::RelativeErrorAndReductionTooSmall ||
               status == LmStatus::CosinusTooSmall || status == LmStatus::FtolTooSmall ||
               status == LmStatus::XtolTooSmall || status == LmStatus::GtolTooSmall;
    }

    // The weighted sum of squares at the final point, with its own limits.
    StartResult result(const Chain& chain) const {
        const double p[3] = {x[0], x[1], x[2]};
        Eigen::VectorXd residuals(chain.quotes.size());
        ChainLimits limits;
        if (!chainLimits(chain, p, limits) ||
            !chainResiduals(chain, p, limits, nullptr, residuals.data(), nullptr))
            return {{nan, nan, nan}, nan, iterations, false};
        return {{p[0], p[1], p[2]}, residuals.squaredNorm(), iterations, converged()};
    }
};

// Two starts heading for the same optimum: after a few steps their
// parameters agree to 1e-3 (the solver converges fast near an optimum);
// the one behind is dropped.
constexpr int stepsBeforeMerging = 2;
constexpr double sameOptimum = 1e-3;

bool sameBasin(const StartRun& a, const StartRun& b) {
    for (int j = 0; j < 3; ++j)
        if (!(std::fabs(a.x[j] - b.x[j]) < sameOptimum)) return false;
    return true;
}

// Checks the quotes and makes the chain; returns the status and sets *bad
// to the index of the first offending quote.
int makeChain(const lorvane_quote* quotes, std::size_t count, double S, double r, double q,
              bool fitVol, double tailMass, Chain& chain, long* bad) {
    *bad = -1;
    if (!(S > 0) || !std::isfinite(S) || !std::isfinite(r) || !std::isfinite(q) || count == 0 ||
        quotes == nullptr)
        return LORVANE_BAD_INPUT;
    chain = Chain{S, r, q, fitVol, tailMass, {}, {}};
    chain.quotes.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const lorvane_quote& in = quotes[i];
        *bad = static_cast<long>(i);
        const bool known = in.kind == LORVANE_OPTION_CALL || in.kind == LORVANE_OPTION_PUT;
        const double weight = std::isnan(in.weight) ? 1.0 : in.weight;
        // Beyond |(r - q) T| = maxLocation no law prices the quote.
        if (!known || !(in.T > 0) || !std::isfinite(in.T) || !(in.K > 0) || !std::isfinite(in.K) ||
            !(weight >= 0) || !std::isfinite(weight) || !locationInRange(r - q, in.T))
            return LORVANE_BAD_INPUT;
        const bool call = in.kind == LORVANE_OPTION_CALL;
        const OptionKind kind = call ? OptionKind::call : OptionKind::put;
        double vol = in.vol, price = in.price;
        if (!std::isnan(vol)) {
            if (!(vol > 0) || !std::isfinite(vol)) return LORVANE_BAD_INPUT;
            price = bs_price(kind, S, in.K, in.T, r, q, vol);
        } else {
            if (!std::isfinite(price)) return LORVANE_BAD_INPUT;
            int status;
            vol = blackImpliedVolatility(price, S, in.K, in.T, r, q, call, &status);
            if (status != LORVANE_OK) return status;
            if (!(vol > 0)) return LORVANE_BELOW_INTRINSIC;  // no time value: no information
        }
        const double vega = bs_vega(S, in.K, in.T, r, q, vol);
        if (!(vega > 0)) return LORVANE_BAD_INPUT;
        chain.quotes.push_back(
            {in.T, in.K, call, fitVol ? vol : price, std::sqrt(weight), price, vega, 0});
        chain.maturities.push_back(in.T);
    }
    *bad = -1;
    // Three parameters need three quotes that count.
    if (std::count_if(chain.quotes.begin(), chain.quotes.end(),
                      [](const ChainQuote& c) { return c.rootWeight > 0; }) < 3)
        return LORVANE_BAD_INPUT;
    std::sort(chain.maturities.begin(), chain.maturities.end());
    chain.maturities.erase(std::unique(chain.maturities.begin(), chain.maturities.end()),
                           chain.maturities.end());
    for (ChainQuote& c : chain.quotes)
        c.maturity = static_cast<int>(
            std::lower_bound(chain.maturities.begin(), chain.maturities.end(), c.T) -
            chain.maturities.begin());
    return LORVANE_OK;
}

double medianVolatility(const Chain& chain) {
    std::vector<double> vols;
    for (const ChainQuote& c : chain.quotes) {
        int status;
        vols.push_back(chain.fitVol ? c.target
                                    : blackImpliedVolatility(c.quotedPrice, chain.S, c.K, c.T,
                                                             chain.r, chain.q, c.call, &status));
    }
    std::nth_element(vols.begin(), vols.begin() + vols.size() / 2, vols.end());
    return vols[vols.size() / 2];
}

}  // namespace

int calibrate(const lorvane_quote* quotes, std::size_t count, double S, double r, double q,
              const lorvane_calibration_settings& settings, double* residuals,
              lorvane_calibration_result& result) {
    result = {nan, nan, nan, nan, nan, 0, 0, 0, -1, LORVANE_BAD_INPUT, -1};
    const bool fitVol = settings.target != LORVANE_FIT_PRICE;
    if (settings.target != LORVANE_FIT_VOL && settings.target != LORVANE_FIT_PRICE)
        return result.status;
    const double tailMass = settings.tail_mass > 0 ? settings.tail_mass : LORVANE_OPTIONS_TAIL_MASS;
    const int maxIterations = settings.max_iterations > 0 ? settings.max_iterations : defaultMaxIterations;
    if (!(tailMass < 1) || settings.start_count < 0 ||
        (settings.start_count > 0 && settings.starts == nullptr))
        return result.status;

    Chain chain;
    result.status = makeChain(quotes, count, S, r, q, fitVol, tailMass, chain, &result.bad_quote);
    if (result.status != LORVANE_OK) return result.status;

    std::vector<CalibrationLaw> starts;
    if (settings.start_count > 0) {
        for (int i = 0; i < settings.start_count; ++i) {
            const CalibrationLaw law = {settings.starts[3 * i], settings.starts[3 * i + 1],
                                        settings.starts[3 * i + 2]};
            if (!(law.alpha > std::fabs(law.beta) && law.alpha > std::fabs(law.beta + 1) &&
                  law.delta > 0 && std::isfinite(law.alpha) && std::isfinite(law.delta)))
                return result.status = LORVANE_BAD_INPUT;
            starts.push_back(law);
        }
    } else {
        const double sigma = medianVolatility(chain);
        static constexpr double shapes[4][2] = {{3, -1}, {8, -2.5}, {20, -6}, {12, 1}};
        for (const auto& shape : shapes) {
            const double alpha = shape[0], beta = shape[1];
            const double gamma = std::sqrt((alpha - beta) * (alpha + beta));
            starts.push_back({alpha, beta, sigma * sigma * gamma * gamma * gamma / (alpha * alpha)});
        }
    }

    // The starts run in lockstep, one solver step each per round; a start
    // that has joined another's basin is dropped.
    std::vector<std::unique_ptr<StartRun>> runs;
    for (const CalibrationLaw& law : starts) {
        double p[3];
        parametersFromLaw(law, p);
        runs.push_back(std::make_unique<StartRun>(chain, p, maxIterations));
    }
    std::vector<bool> dropped(runs.size(), false);
    for (int round = 0;; ++round) {
        bool any = false;
        for (auto& run : runs)
            if (run->active) {
                run->step(maxIterations);
                any = true;
            }
        if (!any) break;
        if (round + 1 < stepsBeforeMerging) continue;
        for (std::size_t i = 0; i < runs.size(); ++i)
            for (std::size_t j = i + 1; j < runs.size(); ++j) {
                if (dropped[i] || dropped[j] || !sameBasin(*runs[i], *runs[j])) continue;
                const std::size_t behind = runs[i]->lm.fnorm <= runs[j]->lm.fnorm ? j : i;
                dropped[behind] = true;
                runs[behind]->active = false;
            }
    }
    StartResult best{{nan, nan, nan}, nan, 0, false};
    for (std::size_t i = 0; i < runs.size(); ++i) {
        result.total_iterations += runs[i]->iterations;
        if (dropped[i]) continue;
        const StartResult fit = runs[i]->result(chain);
        if (std::isfinite(fit.sumOfSquares) &&
            (!std::isfinite(best.sumOfSquares) || fit.sumOfSquares < best.sumOfSquares)) {
            best = fit;
            result.best_start = static_cast<int>(i);
        }
    }
    if (!std::isfinite(best.sumOfSquares)) return result.status = LORVANE_NO_CONVERGENCE;

    const CalibrationLaw law = lawFromParameters(best.p);
    result.alpha = law.alpha;
    result.beta = law.beta;
    result.delta = law.delta;
    result.mu = martingale_mu(r - q, law.alpha, law.beta, law.delta);
    result.iterations = best.iterations;
    result.converged = best.converged ? 1 : 0;
    std::vector<double> errors(count);
    ChainLimits limits;
    chainLimits(chain, best.p, limits);
    chainResiduals(chain, best.p, limits, errors.data(), nullptr, nullptr);
    double weighted = 0, weights = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double w = chain.quotes[i].rootWeight * chain.quotes[i].rootWeight;
        weighted += w * errors[i] * errors[i];
        weights += w;
        if (residuals) residuals[i] = errors[i];
    }
    result.rmse = weights > 0 ? std::sqrt(weighted / weights) : 0.0;
    result.status = best.converged ? LORVANE_OK : LORVANE_NO_CONVERGENCE;
    return result.status;
}

}  // namespace lorvane::detail

extern "C" int lorvane_nig_calibrate(const lorvane_quote* quotes, size_t count, double S, double r,
                                     double q, const lorvane_calibration_settings* settings,
                                     double* residuals, lorvane_calibration_result* result) {
    lorvane_calibration_result ignored;
    lorvane_calibration_result& out = result ? *result : ignored;
    const lorvane_calibration_settings defaults = {};
    try {
        return lorvane::detail::calibrate(quotes, count, S, r, q, settings ? *settings : defaults,
                                          residuals, out);
    } catch (const std::bad_alloc&) {
        out.status = LORVANE_OUT_OF_MEMORY;
        return out.status;
    }
}

namespace lorvane {

CalibrationResult nig_calibrate(const std::vector<Quote>& quotes, double S, double r, double q,
                                const CalibrationSettings& settings) {
    CalibrationResult out;
    out.residuals.resize(quotes.size());
    detail::calibrate(quotes.data(), quotes.size(), S, r, q, settings, out.residuals.data(),
                      out.fit);
    return out;
}

}  // namespace lorvane
