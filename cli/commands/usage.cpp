// SPDX-License-Identifier: BSD-3-Clause
// The companion's commands in the tool's usage text.
#include "cli/commands/commands.h"

namespace lorvane::tools {

// makeUsageText appends this text after the module's own sections, and its leading newline leaves
// a blank line between them. printCommandHelp finds a command's help by searching for a newline,
// two spaces, the name and a space. It then keeps each following line that starts with four
// spaces. So every command line here must keep that two-space indent and name-then-space form, and
// every continuation line must keep its deep indent. Otherwise "lorvane greeks --help" prints
// nothing of its own and falls back to the whole usage text.
const char* const companionUsage =
    "\n"
    "the law as a distribution (companion library; a law has alpha > |beta|, delta > 0\n"
    "and a finite mu, and anything else is refused with status 2):\n"
    "  cdf X ALPHA BETA DELTA [MU] [-o OUT]       P(X <= x) for X ~ NIG(alpha, beta, delta, mu), mu 0 if omitted\n"
    "  sf X ALPHA BETA DELTA [MU] [-o OUT]        P(X > x), from the upper tail itself\n"
    "  ppf P ALPHA BETA DELTA [MU] [-o OUT]       the quantile x with P(X <= x) = p, 0 <= p <= 1\n"
    "  isf P ALPHA BETA DELTA [MU] [-o OUT]       the upper quantile x with P(X > x) = p, from the upper\n"
    "                                             tail itself (for small p, where ppf(1 - p) loses digits)\n"
    "  fit FILE [--column NAME] [--prices] [-o OUT]\n"
    "                                             maximum-likelihood law of a column of log-returns\n"
    "                                             (or prices), its log-likelihood, VaR and ES at 1 %, 5 %\n"
    "\n"
    "options beyond the call (companion library; FILE may be - for standard input):\n"
    "  greeks [-o OUT.csv] BOOK                   price, spot_delta, gamma, theta, rho, d_alpha, d_beta,\n"
    "                                             d_delta of every row (columns S,K,T,r,alpha,beta,delta;\n"
    "                                             optional q, type call/put, mu, upper, lower)\n"
    "  iv [-o OUT.csv] BOOK                       Black-Scholes implied volatility of every price\n"
    "                                             (columns price,S,K,T,r; optional q, type)\n"
    "  calibrate CHAIN --spot S --rate R [--dividend Q] [--target vol|price] [-o OUT]\n"
    "                                             the law fitted to quotes (columns T,K and vol or price;\n"
    "                                             optional type, weight), and the fit report\n"
    "The companion library is taken from $LORVANE_COMPANION_LIBRARY, else from beside\n"
    "this program, else from the installation's library directory, else from the\n"
    "system's library path.\n";

}  // namespace lorvane::tools
