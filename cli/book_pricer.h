// SPDX-License-Identifier: BSD-3-Clause
// Pricing a book of options read from CSV: every row, in its input order,
// on several threads, in a fixed amount of memory however long the book.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli_error.h"
#include "lorvane.h"

namespace lorvane::tools {

typedef double(LORVANE_CALL* CallPrice)(double, double, double, double, double, double, double,
                                        double, double);

// The companion library's prices and lower limit, for books with a q or
// type column (lorvane_nig_call, lorvane_nig_put, lorvane_safe_lower).
typedef double(LORVANE_CALL* OptionPrice)(double, double, double, double, double, double, double, double,
                                          double, double);
typedef double(LORVANE_CALL* SafeLimit)(double, double, double, double, double, double);
struct CompanionPricing {
    OptionPrice call = nullptr, put = nullptr;
    SafeLimit lower = nullptr;
};

struct BookSettings {
    unsigned threads = 1;
    double tol = 1e-12;     // tail mass for the limits worked out
    bool progress = false;  // a progress line on stderr
    CompanionPricing companion;  // needed by a book with a q or type column
    // Impossible rows (cells that are not numbers, or numbers that describe
    // no option) are written with an empty price and the reason in a reason
    // column, instead of stopping the run.
    bool skipInvalid = false;
};

// First pass: checks the whole book (header and every row, see
// cli/row_validation.h) and counts its rows; copies it to spool if spool is
// not null, for an input that cannot be read twice. On failure returns false
// with error "line N: ..." ("line N: column: why" for an impossible row,
// which skipInvalid lets through). needsCompanion, if not null, tells whether
// the book has a q or type column (priced with the companion library; the
// module prices calls without a dividend yield).
bool checkBook(std::FILE* in, std::FILE* spool, long& rows, Error& error, bool skipInvalid = false,
               bool* needsCompanion = nullptr);

// Second pass over a checked book: writes the header and every row with the
// columns worked out (mu, upper, where the book lacks them; and lower, for a
// book with a type column) and the price; a row with T = 0 is priced at its
// intrinsic value (max(S - K, 0) for a call, max(K - S, 0) for a put). With
// q, mu is the martingale drift for r - q. With settings.skipInvalid,
// impossible rows get an empty price and a reason, and skipped (if not null)
// receives their count. A row that passed the checks but whose price is nan
// (a limit or the price itself beyond what the functions can compute) is
// written with nan, and noValue (if not null) receives "line N: column: why"
// for each such row.
// Returns false with error set if the input no longer reads as it did.
bool priceBook(std::FILE* in, std::FILE* out, CallPrice call, long rows,
               const BookSettings& settings, Error& error, long* skipped = nullptr,
               std::vector<std::string>* noValue = nullptr);

}  // namespace lorvane::tools
