// SPDX-License-Identifier: BSD-3-Clause
// lorvane cdf|sf|ppf: one value of the law's distribution function,
// survival function or quantile, as the module's functions are evaluated.
//   lorvane cdf X ALPHA BETA DELTA [MU]
//   lorvane sf X ALPHA BETA DELTA [MU]
//   lorvane ppf P ALPHA BETA DELTA [MU]
#include <cstdio>

#include "cli/commands/commands.h"
#include "cli/commands/companion_library.h"
#include "cli/csv.h"
#include "lorvane.h"

namespace lorvane::tools {

bool runDistributionValue(const std::string& name, const Arguments& args, Error& error) {
    if (args.size() < 4 || args.size() > 5) {
        error = {name + " takes 4 or 5 arguments (" + (name == "ppf" ? "P" : "X") +
                     " ALPHA BETA DELTA [MU]), got " + std::to_string(args.size()),
                 exitUsage, true};
        return false;
    }
    double v[5] = {0, 0, 0, 0, 0};  // mu defaults to 0
    for (size_t i = 0; i < args.size(); ++i)
        if (!csv::parseNumber(args[i], v[i])) {
            error = {"not a number: '" + args[i] + "'", exitUsage, true};
            return false;
        }
    Companion companion;
    if (!companion.open(error)) return false;
    typedef double(LORVANE_CALL * Function)(double, double, double, double, double);
    const auto f = companion.bind<Function>(("lorvane_nig_" + name).c_str(), error);
    if (!f) return false;
    std::printf("%s\n", csv::formatNumber(f(v[0], v[1], v[2], v[3], v[4])).c_str());
    return true;
}

}  // namespace lorvane::tools
