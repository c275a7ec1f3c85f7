/* SPDX-License-Identifier: BSD-3-Clause */
/* Compiled with x87 arithmetic on purpose: the object check must report the
 * rounding x87 instruction, the unguarded math call, and the guarded
 * function called without a control-word change around it. */
#include <math.h>

double sumOnX87(double a, double b) { return a + b; }

double unguardedCubeRoot(double x) { return cbrt(x); }

double expAtCallerPrecision(double x) { return exp(x); }
