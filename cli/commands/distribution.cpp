// SPDX-License-Identifier: BSD-3-Clause
// lorvane cdf|sf|ppf|isf: one value of the law's distribution function,
// survival function, quantile or upper quantile, as the module's functions
// are evaluated.
//   lorvane cdf X ALPHA BETA DELTA [MU]
//   lorvane sf X ALPHA BETA DELTA [MU]
//   lorvane ppf P ALPHA BETA DELTA [MU]
//   lorvane isf P ALPHA BETA DELTA [MU]
// The law and the probability are checked here, so that an impossible input
// is refused with its reason instead of answered with nan.
#include <cmath>
#include <string>

#include "cli/commands/arguments.h"
#include "cli/commands/command_output.h"
#include "cli/commands/commands.h"
#include "cli/commands/companion_library.h"
#include "cli/csv.h"
#include "lorvane.h"

namespace lorvane::tools {

bool runDistributionValue(const std::string& name, const Arguments& given, Error& error) {
    Arguments args = given;
    std::string target;
    if (!takeOutputOption(name, args, target, error)) return false;
    const bool quantile = name == "ppf" || name == "isf";
    const char* names[] = {quantile ? "p" : "x", "alpha", "beta", "delta", "mu"};
    for (const auto& a : args)
        if (looksLikeOption(a)) {
            error = unknownOption(name, a);
            return false;
        }
    if (args.size() < 4 || args.size() > 5) {
        error = countError(name, "4 or 5 arguments", args.size());
        return false;
    }
    double v[5] = {0, 0, 0, 0, 0};  // mu defaults to 0
    for (size_t i = 0; i < args.size(); ++i)
        if (!readNumber(name, names[i], args[i], v[i], error)) return false;
    // A probability from 0 to 1 (whose quantiles are -inf and +inf at the
    // ends), a law alpha > |beta|, delta > 0, a finite location.
    RowProblem problem;
    bool valid = true;
    if (quantile && !(v[0] >= 0 && v[0] <= 1)) {
        problem = {"p", "must be a probability, from 0 to 1; got " + csv::formatShortest(v[0])};
        valid = false;
    }
    valid = valid && checkLaw(v[1], v[2], v[3], problem) && checkFinite("mu", v[4], problem);
    if (!valid) {
        error = valueError(name, problem);
        return false;
    }
    Companion companion;
    if (!companion.open(error)) return false;
    typedef double(LORVANE_CALL * Function)(double, double, double, double, double);
    const auto f = companion.bind<Function>(("lorvane_nig_" + name).c_str(), error);
    if (!f) return false;
    const double value = f(v[0], v[1], v[2], v[3], v[4]);
    if (!writeCommandOutput(target, csv::formatNumber(value) + "\n", error)) return false;
    // A NaN x gives nan; a nan from checked numbers is the library's to
    // explain, and is not passed off as an answer.
    if (std::isnan(value) && !std::isnan(v[0])) {
        error = noValue(name, "the companion library");
        return false;
    }
    return true;
}

}  // namespace lorvane::tools
