// SPDX-License-Identifier: BSD-3-Clause
// The maximum-likelihood fit: it recovers the law of large simulated
// samples within their standard errors, reaches the same maximum from
// several starts, reaches at least the log-likelihood of two independent
// optimisers on a committed sample (tests/data/nig_fit_sample.csv, from
// tools/gen/gen_nig_fit_sample.py), and gives the documented error for
// every sample the law cannot fit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "companion/distribution/nig_likelihood.h"
#include "lorvane_distribution.h"

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

struct Law {
    double alpha, beta, delta, mu;
};

// xoshiro256** with normal deviates by Box-Muller: a fixed stream on every
// platform (up to the last bits of log, sqrt and cos).
class Random {
   public:
    explicit Random(std::uint64_t seed) {
        for (auto& word : state_) {
            seed += 0x9e3779b97f4a7c15u;
            std::uint64_t z = seed;
            z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
            z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
            word = z ^ (z >> 31);
        }
    }
    double uniform() {  // in (0, 1)
        return (static_cast<double>(next() >> 11) + 0.5) * 0x1p-53;
    }
    double normal() {
        if (spare_ == spare_) {
            const double v = spare_;
            spare_ = nan;
            return v;
        }
        const double r = std::sqrt(-2.0 * std::log(uniform()));
        const double angle = 6.283185307179586 * uniform();
        spare_ = r * std::sin(angle);
        return r * std::cos(angle);
    }

   private:
    static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    std::uint64_t next() {
        const std::uint64_t result = rotl(state_[1] * 5, 7) * 9;
        const std::uint64_t t = state_[1] << 17;
        state_[2] ^= state_[0];
        state_[3] ^= state_[1];
        state_[1] ^= state_[2];
        state_[0] ^= state_[3];
        state_[2] ^= t;
        state_[3] = rotl(state_[3], 45);
        return result;
    }
    std::uint64_t state_[4];
    double spare_ = nan;
};

// NIG draws as the normal variance-mean mixture mu + beta Z + sqrt(Z) N,
// Z inverse Gaussian (mean delta / gamma, shape delta^2) by the method of
// Michael, Schucany and Haas.
std::vector<double> simulate(const Law& law, std::size_t n, std::uint64_t seed) {
    Random random(seed);
    const double gamma = std::sqrt(law.alpha * law.alpha - law.beta * law.beta);
    const double m = law.delta / gamma, shape = law.delta * law.delta;
    std::vector<double> x(n);
    for (double& v : x) {
        const double nu = random.normal();
        const double y = nu * nu;
        const double root = m + (m * m * y) / (2 * shape) -
                            (m / (2 * shape)) * std::sqrt(4 * m * shape * y + m * m * y * y);
        const double z = random.uniform() <= m / (m + root) ? root : m * m / root;
        v = law.mu + law.beta * z + std::sqrt(z) * random.normal();
    }
    return x;
}

std::string describe(const Law& law) {
    std::ostringstream out;
    out.precision(17);
    out << "law (" << law.alpha << ", " << law.beta << ", " << law.delta << ", " << law.mu << ")";
    return out.str();
}

// Standard errors from the observed information: the square roots of the
// diagonal of the inverse of minus the Hessian (Gauss-Jordan on 4 x 4).
std::vector<double> standardErrors(const std::vector<double>& x, const Law& law) {
    const auto l = lorvane::detail::nigLogLikelihoodDerivatives(
        x.data(), x.size(), {law.alpha, law.beta, law.delta, law.mu});
    double a[4][8] = {};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) a[i][j] = -l.hessian[i][j];
        a[i][4 + i] = 1.0;
    }
    for (int c = 0; c < 4; ++c) {
        int pivot = c;
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
        for (int k = 0; k < 8; ++k) std::swap(a[c][k], a[pivot][k]);
        const double d = a[c][c];
        for (int k = 0; k < 8; ++k) a[c][k] /= d;
        for (int r = 0; r < 4; ++r) {
            if (r == c) continue;
            const double f = a[r][c];
            for (int k = 0; k < 8; ++k) a[r][k] -= f * a[c][k];
        }
    }
    return {std::sqrt(a[0][4]), std::sqrt(a[1][5]), std::sqrt(a[2][6]), std::sqrt(a[3][7])};
}

TEST(NigFit, RecoversKnownLawsWithinStandardErrors) {
    const Law laws[] = {{60.0, -6.0, 0.012, 0.0012},  // daily returns
                        {1.5, 0.3, 1.0, 0.2},
                        {5.0, 3.0, 0.1, -0.05},   // strongly skewed
                        {0.8, -0.1, 0.05, 0.0}};  // heavy tails, alpha delta = 0.04
    std::uint64_t seed = 1;
    for (const Law& law : laws) {
        const std::vector<double> x = simulate(law, 40000, seed++);
        const lorvane_nig_fit_result r = lorvane::nig_fit(x.data(), x.size());
        ASSERT_EQ(r.status, LORVANE_NIG_FIT_OK) << describe(law);
        EXPECT_EQ(r.converged, 1);
        EXPECT_LT(r.relative_gradient, 1e-10) << describe(law);
        const Law fitted{r.alpha, r.beta, r.delta, r.mu};
        const std::vector<double> se = standardErrors(x, fitted);
        const double truth[4] = {law.alpha, law.beta, law.delta, law.mu};
        const double got[4] = {r.alpha, r.beta, r.delta, r.mu};
        for (int k = 0; k < 4; ++k)
            EXPECT_LE(std::fabs(got[k] - truth[k]), 4.0 * se[k])
                << "parameter " << k << ": " << got[k] << " against " << truth[k] << " (se "
                << se[k] << "), " << describe(law);
        EXPECT_NEAR(r.log_likelihood,
                    lorvane_nig_log_likelihood(x.data(), x.size(), r.alpha, r.beta, r.delta, r.mu),
                    1e-12 * std::fabs(r.log_likelihood));
    }
}

struct CommittedSample {
    std::vector<double> x;
    Law scipy, optimizer;
};

CommittedSample readSample() {
    std::ifstream in(std::string(LORVANE_TEST_DATA_DIR) + "/nig_fit_sample.csv");
    CommittedSample s{};
    std::string line;
    const auto law = [](const std::string& fields) {
        std::stringstream ss(fields);
        std::string v;
        double p[4];
        for (double& value : p) {
            std::getline(ss, v, ',');
            value = std::stod(v);
        }
        return Law{p[0], p[1], p[2], p[3]};
    };
    while (std::getline(in, line)) {
        if (line.rfind("# scipy_fit,", 0) == 0) s.scipy = law(line.substr(12));
        if (line.rfind("# optimizer_fit,", 0) == 0) s.optimizer = law(line.substr(16));
        if (line.empty() || line[0] == '#' || line == "x") continue;
        s.x.push_back(std::stod(line));
    }
    return s;
}

double logLikelihood(const std::vector<double>& x, const Law& law) {
    return lorvane_nig_log_likelihood(x.data(), x.size(), law.alpha, law.beta, law.delta, law.mu);
}

// scipy.stats.norminvgauss.fit and a separate optimiser (Nelder-Mead, then
// BFGS, on scipy's log-density) on the same 2000 returns: the fit's
// log-likelihood is at least theirs, each evaluated by the same function.
TEST(NigFit, ReachesAtLeastTheMaximumOfIndependentOptimisers) {
    const CommittedSample s = readSample();
    ASSERT_EQ(s.x.size(), 2000u);
    const lorvane_nig_fit_result r = lorvane::nig_fit(s.x.data(), s.x.size());
    ASSERT_EQ(r.status, LORVANE_NIG_FIT_OK);
    EXPECT_LT(r.relative_gradient, 1e-10);
    // Rounding of a sum of 2000 terms of size about 3 is about 1e-12.
    const double slack = 1e-11;
    EXPECT_GE(r.log_likelihood, logLikelihood(s.x, s.scipy) - slack);
    EXPECT_GE(r.log_likelihood, logLikelihood(s.x, s.optimizer) - slack);
    RecordProperty("log_likelihood_above_scipy",
                   std::to_string(r.log_likelihood - logLikelihood(s.x, s.scipy)));
    RecordProperty("log_likelihood_above_optimizer",
                   std::to_string(r.log_likelihood - logLikelihood(s.x, s.optimizer)));
}

// From the sample's moments, the true law, scipy's point and starts far
// off on either side, the fit ends at the same maximum.
TEST(NigFit, SameMaximumFromSeveralStarts) {
    const CommittedSample s = readSample();
    const lorvane_nig_fit_result reference = lorvane::nig_fit(s.x.data(), s.x.size());
    ASSERT_EQ(reference.status, LORVANE_NIG_FIT_OK);
    const Law starts[] = {{60.0, -6.0, 0.012, 0.0012}, s.scipy,
                          {400.0, 0.0, 0.08, 0.0},     {5.0, 2.0, 0.001, -0.01},
                          {30.0, 25.0, 0.03, -0.02},   {1000.0, -900.0, 0.5, 0.3}};
    for (const Law& start : starts) {
        lorvane_nig_fit_result r;
        const int status = lorvane_nig_fit_from(s.x.data(), s.x.size(), start.alpha, start.beta,
                                                start.delta, start.mu, &r);
        ASSERT_EQ(status, LORVANE_NIG_FIT_OK) << "from " << describe(start);
        EXPECT_NEAR(r.log_likelihood, reference.log_likelihood, 1e-9) << "from " << describe(start);
        EXPECT_NEAR(r.alpha, reference.alpha, 1e-6 * reference.alpha) << describe(start);
        EXPECT_NEAR(r.beta, reference.beta, 1e-6 * reference.alpha) << describe(start);
        EXPECT_NEAR(r.delta, reference.delta, 1e-6 * reference.delta) << describe(start);
        EXPECT_NEAR(r.mu, reference.mu, 1e-6 * reference.delta) << describe(start);
    }
}

// The fit does not depend on the units: the sample scaled by s gives the
// law scaled by s, and ln L shifted by -n ln s.
TEST(NigFit, IndependentOfUnits) {
    const CommittedSample s = readSample();
    const lorvane_nig_fit_result base = lorvane::nig_fit(s.x.data(), s.x.size());
    for (const double scale : {1e-300, 1e-3, 100.0, 1e290}) {
        std::vector<double> y(s.x);
        for (double& v : y) v *= scale;
        const lorvane_nig_fit_result r = lorvane::nig_fit(y.data(), y.size());
        ASSERT_EQ(r.status, LORVANE_NIG_FIT_OK) << scale;
        EXPECT_NEAR(r.alpha * scale, base.alpha, 1e-9 * base.alpha) << scale;
        EXPECT_NEAR(r.beta * scale, base.beta, 1e-9 * base.alpha) << scale;
        EXPECT_NEAR(r.delta / scale, base.delta, 1e-9 * base.delta) << scale;
        EXPECT_NEAR(r.mu / scale, base.mu, 1e-9 * base.delta) << scale;
        EXPECT_NEAR(r.log_likelihood + y.size() * std::log(scale), base.log_likelihood,
                    1e-12 * std::fabs(r.log_likelihood) + 1e-9)
            << scale;
    }
}

// Every sample the law cannot fit gives its documented status, NaN
// parameters and no iterations.
TEST(NigFit, BadSamplesGiveTheirErrors) {
    struct Case {
        const char* what;
        std::vector<double> x;
        int status;
    };
    std::vector<double> uniform(400);
    for (std::size_t i = 0; i < uniform.size(); ++i) uniform[i] = -1.0 + 2.0 * i / 399.0;
    const Case cases[] = {
        {"empty", {}, LORVANE_NIG_FIT_TOO_FEW_POINTS},
        {"three values", {0.01, -0.02, 0.005}, LORVANE_NIG_FIT_TOO_FEW_POINTS},
        {"a NaN", {0.01, -0.02, nan, 0.005, 0.0}, LORVANE_NIG_FIT_NON_FINITE},
        {"an infinity", {0.01, -0.02, 0.003, inf, 0.0}, LORVANE_NIG_FIT_NON_FINITE},
        {"a minus infinity", {0.01, -inf, 0.003, 0.004, 0.0}, LORVANE_NIG_FIT_NON_FINITE},
        {"all equal", {0.25, 0.25, 0.25, 0.25, 0.25, 0.25}, LORVANE_NIG_FIT_ALL_EQUAL},
        {"more than half equal", {0.0, 0.0, 0.0, 0.0, 0.1, -0.2, 0.3}, LORVANE_NIG_FIT_NO_MAXIMUM},
        {"lighter tails than normal", uniform, LORVANE_NIG_FIT_NO_MAXIMUM},
        {"four evenly spaced", {0.0, 1.0, 2.0, 3.0}, LORVANE_NIG_FIT_NO_MAXIMUM},
    };
    for (const Case& c : cases) {
        lorvane_nig_fit_result r;
        const int status = lorvane_nig_fit(c.x.data(), c.x.size(), &r);
        EXPECT_EQ(status, c.status) << c.what;
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(r.converged, 0) << c.what;
        EXPECT_TRUE(std::isnan(r.alpha) && std::isnan(r.beta) && std::isnan(r.delta) &&
                    std::isnan(r.mu) && std::isnan(r.log_likelihood))
            << c.what;
        EXPECT_STRNE(lorvane_nig_fit_status_message(status), "unknown status") << c.what;
    }
    const double x[] = {0.01, -0.02, 0.003, 0.004, 0.0};
    lorvane_nig_fit_result r;
    EXPECT_EQ(lorvane_nig_fit(nullptr, 5, &r), LORVANE_NIG_FIT_BAD_ARGUMENT);
    EXPECT_TRUE(std::isnan(r.alpha));
    EXPECT_EQ(lorvane_nig_fit(x, 5, nullptr), LORVANE_NIG_FIT_BAD_ARGUMENT);
    EXPECT_EQ(lorvane_nig_fit_from(x, 5, 1.0, 1.0, 1.0, 0.0, &r), LORVANE_NIG_FIT_BAD_ARGUMENT);
    EXPECT_EQ(lorvane_nig_fit_from(x, 5, 1.0, 0.0, -1.0, 0.0, &r), LORVANE_NIG_FIT_BAD_ARGUMENT);
    EXPECT_EQ(lorvane_nig_fit_from(x, 5, nan, 0.0, 1.0, 0.0, &r), LORVANE_NIG_FIT_BAD_ARGUMENT);
    EXPECT_STREQ(lorvane_nig_fit_status_message(12345), "unknown status");
}

TEST(NigFit, LogLikelihoodEdges) {
    const double x[] = {0.01, -0.02, 0.003};
    EXPECT_EQ(lorvane_nig_log_likelihood(x, 0, 60.0, -6.0, 0.012, 0.0), 0.0);
    EXPECT_TRUE(std::isnan(lorvane_nig_log_likelihood(x, 3, 6.0, -6.0, 0.012, 0.0)));
    EXPECT_TRUE(std::isnan(lorvane_nig_log_likelihood(nullptr, 3, 60.0, -6.0, 0.012, 0.0)));
    const double withInf[] = {0.01, inf};
    EXPECT_EQ(lorvane_nig_log_likelihood(withInf, 2, 60.0, -6.0, 0.012, 0.0), -inf);
    const double withNan[] = {0.01, nan};
    EXPECT_TRUE(std::isnan(lorvane_nig_log_likelihood(withNan, 2, 60.0, -6.0, 0.012, 0.0)));
    // The sum of the log-densities.
    double sum = 0.0;
    for (const double v : x) sum += lorvane_nig_logpdf(v, 60.0, -6.0, 0.012, 0.0);
    EXPECT_NEAR(lorvane_nig_log_likelihood(x, 3, 60.0, -6.0, 0.012, 0.0), sum,
                1e-13 * std::fabs(sum));
}

}  // namespace
