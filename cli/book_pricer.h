// Pricing a book of options read from CSV: every row, in its input order,
// on several threads, in a fixed amount of memory however long the book.
#pragma once

#include <cstdio>
#include <string>

#include "cli/cli_error.h"
#include "lorvane.h"

namespace lorvane::tools {

typedef double(LORVANE_CALL* CallPrice)(double, double, double, double, double, double, double,
                                        double, double);

struct BookSettings {
    unsigned threads = 1;
    double tol = 1e-12;     // tail mass for the upper limits worked out
    bool progress = false;  // a progress line on stderr
};

// First pass: checks the whole book (header and every row) and counts its
// rows; copies it to spool if spool is not null, for an input that cannot
// be read twice. On failure returns false with error "line N: ...".
bool checkBook(std::FILE* in, std::FILE* spool, long& rows, Error& error);

// Second pass over a checked book: writes the header and every row with the
// columns worked out (mu, upper, when the book lacks them) and the price.
// Returns false with error set if the input no longer reads as it did.
bool priceBook(std::FILE* in, std::FILE* out, CallPrice call, long rows,
               const BookSettings& settings, Error& error);

}  // namespace lorvane::tools
