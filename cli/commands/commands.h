// SPDX-License-Identifier: BSD-3-Clause
// The commands of the companion library, one file each (cli/commands/):
// each takes the arguments after its name and returns false with error set
// when it cannot do what it was asked.
#pragma once

#include <string>
#include <vector>

#include "cli/cli_error.h"

namespace lorvane::tools {

using Arguments = std::vector<std::string>;

// The input is well formed but has no answer everywhere: a sample the law
// cannot fit, a fit that did not converge, a quote outside the no-arbitrage
// bounds (what has an answer is still written).
inline constexpr int exitData = 1;

bool runDistributionValue(const std::string& name, const Arguments& args, Error& error);  // cdf, sf, ppf, isf
bool runFit(const Arguments& args, Error& error);
bool runGreeks(const Arguments& args, Error& error);
bool runImpliedVol(const Arguments& args, Error& error);
bool runCalibrate(const Arguments& args, Error& error);

// Their lines of the tool's usage text.
extern const char* const companionUsage;

}  // namespace lorvane::tools
