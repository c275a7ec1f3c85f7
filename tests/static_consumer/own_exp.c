/* SPDX-License-Identifier: BSD-3-Clause */
/* A program's own exp, at double precision control, as a 32-bit x86 host
 * that lowers the x87 precision computes it. Built twice: once alone and
 * once linked with the static library (calling it, so its objects are
 * linked in). Linking the library must not change the program's own exp:
 * both builds print the same bits. The last line counts the arguments where
 * exp at extended precision control differs, so that a build in which the
 * program's calls were rerouted through an extended-precision guard would
 * show. */
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#if defined(WITH_LORVANE)
#include "lorvane.h"
#endif

static void setPrecision(uint16_t precision) {
    uint16_t word;
    __asm__ __volatile__("fnstcw %0" : "=m"(word));
    word = (uint16_t)((word & ~0x0300u) | precision);
    __asm__ __volatile__("fldcw %0" : : "m"(word));
}

static uint64_t bitsOf(double x) {
    uint64_t b;
    memcpy(&b, &x, sizeof b);
    return b;
}

int main(void) {
    enum { count = 2000 };
    static volatile double arguments[count];
    for (int i = 0; i < count; ++i) arguments[i] = -700.0 + 1400.0 * (i + 0.5) / count + 1e-3 * (i % 7);
    int differs = 0;
    for (int i = 0; i < count; ++i) {
        setPrecision(0x0200); /* double */
        const double atDouble = exp(arguments[i]);
        setPrecision(0x0300); /* extended */
        const double atExtended = exp(arguments[i]);
        differs += bitsOf(atDouble) != bitsOf(atExtended);
        printf("%016llx\n", (unsigned long long)bitsOf(atDouble));
    }
#if defined(WITH_LORVANE)
    if (cdfN(0.0) != 0.5) return 2;
#endif
    printf("arguments where exp at extended precision differs: %d\n", differs);
    return 0;
}
