// SPDX-License-Identifier: BSD-3-Clause
// The status codes of the option functions in words, for messages.
#include "lorvane_options.h"

// Returns a string literal for each LORVANE_* code, so the pointer is never NULL and must not be
// freed.
extern "C" const char* lorvane_status_message(int status) {
    switch (status) {
        case LORVANE_OK: return "ok";
        case LORVANE_BAD_INPUT: return "an argument is NaN or outside its domain";
        case LORVANE_BELOW_INTRINSIC: return "price below the intrinsic value (no-arbitrage lower bound)";
        case LORVANE_ABOVE_MAXIMUM: return "price at or above the no-arbitrage upper bound (discounted spot for a call, discounted strike for a put)";
        case LORVANE_NO_CONVERGENCE: return "the fit did not meet its tolerances";
        case LORVANE_OUT_OF_MEMORY: return "out of memory";
        // Any code outside 0 to 5, negative ones included, lands here; fit statuses have
        // lorvane_nig_fit_status_message instead.
        default: return "unknown status";
    }
}
