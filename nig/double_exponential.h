// SPDX-License-Identifier: BSD-3-Clause
// The double-exponential (tanh-sinh) rule on a finite interval.
//
// The substitution x = c + w/2 tanh((pi/2) sinh tau), c the centre and w the
// width, maps [lower, upper] onto the whole tau line, where the transformed
// integrand decays double-exponentially; the trapezoidal rule in tau then
// converges geometrically. The step is halved pass by pass, each pass adding
// only the new midpoints, until two successive passes agree or eight passes
// have run.
//
// Nodes come in mirrored pairs lower + dist, upper - dist (the images of
// -tau and +tau), with dist = w / (exp(pi sinh tau) + 1) measured from the
// nearer end, so that nodes close to an end keep their full relative
// precision. Along one offset the node parameter advances by a fixed step,
// so e^tau and e^-tau advance by one multiplication each and only
// exp(pi sinh tau) costs an exponential.
//
// Several integrals over the same interval can share one walk: the nodes
// depend only on the interval, so an integrand that returns the values of N
// functions at once lets them share whatever those functions have in common
// at a node. Each function keeps its own sums, its own bound, its own end of
// every node walk and its own pass loop, so each result is bit for bit what
// the rule gives it alone; a function that has finished its walk or its
// passes is no longer evaluated.
#pragma once

#include <cmath>

#include "nig/function_set.h"
#include "special/libm.h"

namespace lorvane::detail {

// The rule's parameters: the integrand is taken to fall to epsilon of its
// size at the ends of the tau span the base step divides, and the step is
// halved at most until the eighth pass.
inline constexpr double doubleExponentialEpsilon = 1e-17;
inline constexpr double doubleExponentialBaseStepFactor = 8.5;
inline constexpr int doubleExponentialMaxPasses = 8;

// The base step in tau (0.2117...): about 8.5 steps across the span
// ln(1/epsilon) + 1 over which the transformed integrand falls from 1 to
// epsilon. The first pass's nodes lie this far apart.
inline double doubleExponentialBaseStep() noexcept {
    return doubleExponentialBaseStepFactor / (1.0 - libm::log(doubleExponentialEpsilon));
}

struct DoubleExponentialSum {
    double stepTimesSum;  // h * sum: the integral, before any constant factor
    int passes;           // 2 to 8; 1 when the first pass is already NaN or infinite
};

template <int N>
struct DoubleExponentialSums {
    double stepTimesSum[N];
    int passes[N];
    // Set for a function whose integrand asked to stop (see below); its
    // stepTimesSum and passes are then meaningless.
    bool stopped[N];
};

// Integrates N functions over [lower, upper] (a reversed interval gives the
// negated integrals) in one walk.
//
// The integrand is called as f(x, wanted, values) for the centre and as
// f.pair(xLow, xHigh, wanted, low, high) for the two nodes of a pair: it
// stores in values[i] (low[i], high[i]) the value of function i at x (xLow,
// xHigh) for every i the FunctionSet wanted contains, and may leave the
// others alone; a pair evaluates its lower node first. It also answers
// f.stopRequests(), the set of the functions whose integral is no longer
// wanted; the rule asks after the centre and after every pair and from then
// on neither evaluates nor sums those functions (this is how an evaluation
// that finds it cannot be trusted ends its run at once). For every other
// function the evaluations, their order and the arithmetic are fixed: the
// centre once, then for every node the pair lower + dist, upper - dist.
template <int N, class Integrand>
inline DoubleExponentialSums<N> doubleExponentialSums(Integrand&& f, double lower,
                                                      double upper) noexcept {
    static_assert(N >= 1 && N <= 8, "one to eight functions");
    constexpr double halfPi = 1.5707963267948966;
    constexpr double pi = 3.141592653589793;
    constexpr FunctionSet all = FunctionSet::firstOf(N);

    // ln(1/epsilon) + 1 is the span of tau over which the transformed
    // integrand falls from 1 to epsilon.
    const double lnSpan = 1.0 - libm::log(doubleExponentialEpsilon);
    const double nodeTol = std::sqrt(doubleExponentialEpsilon);
    const double hBase = doubleExponentialBaseStep();
    const double growth = libm::exp(hBase);
    const double shrink = 1.0 / growth;
    const double tailFactor = libm::exp(-(shrink * lnSpan));

    DoubleExponentialSums<N> out{};
    const double width = upper - lower;
    double sum[N], plainSum[N], bound[N], passTol[N], prevSum[N], prevPlainSum[N];
    double low[N] = {}, high[N] = {};  // set by the integrand for the functions wanted
    FunctionSet active = all;
    f((lower + upper) * 0.5, active, low);
    const FunctionSet stoppedAtCentre = f.stopRequests().common(all);
    for (int i = 0; i < N; ++i) {
        out.stopped[i] = stoppedAtCentre.contains(i);
        plainSum[i] = low[i] * (width * 0.25);
        sum[i] = plainSum[i] * pi;
        // Absolute size of the terms, built in the first pass only: a node
        // walk stops once a pair falls below it.
        bound[i] = std::fabs(sum[i]) * tailFactor;
        passTol[i] = 0.0;
    }
    active.erase(stoppedAtCentre);
    double h = hBase + hBase;
    int pass = 1;

    while (!active.empty()) {
        for (int i = 0; i < N; ++i) {
            prevSum[i] = sum[i];
            prevPlainSum[i] = plainSum[i];
        }
        double t = h * 0.5;
        do {
            const double e = libm::exp(t);
            double up = e * halfPi;
            double down = halfPi / e;
            FunctionSet walking = active;
            do {
                const double frac = 1.0 / (libm::exp(up - down) + 1.0);
                const double dist = frac * width;
                const double wt = (1.0 - frac) * dist;
                f.pair(dist + lower, upper - dist, walking, low, high);
                const FunctionSet stop = f.stopRequests().common(walking);
                walking.erase(stop);
                active.erase(stop);
                for (int i = 0; i < N; ++i) {
                    out.stopped[i] = out.stopped[i] || stop.contains(i);
                    if (!walking.contains(i)) continue;
                    const double fLow = low[i] * wt;
                    const double fHigh = high[i] * wt;
                    const double s = fLow + fHigh;
                    plainSum[i] = s + plainSum[i];
                    sum[i] = (up + down) * s + sum[i];
                    const double pairBound = (std::fabs(fHigh) + std::fabs(fLow)) * (up + down);
                    if (pass == 1) bound[i] = pairBound * tailFactor + bound[i];
                    if (!(pairBound > bound[i] || frac > nodeTol)) walking.erase(i);
                }
                up = up * growth;
                down = down * shrink;
            } while (!walking.empty());
            t = t + h;
        } while (t < hBase && !active.empty());

        for (int i = 0; i < N; ++i) {
            if (!active.contains(i)) continue;
            double change;
            if (pass == 1) {
                passTol[i] = ((bound[i] / tailFactor) * hBase) * nodeTol;
                change = (passTol[i] + passTol[i]) + 1.0;
            } else {
                // plainSum doubles and sum doubles when the new midpoints add
                // nothing; the measure is the departure from that.
                change = (4.0 * std::fabs(plainSum[i] - (prevPlainSum[i] + prevPlainSum[i])) +
                          std::fabs(sum[i] - (prevSum[i] + prevSum[i]))) *
                         h;
            }
            ++out.passes[i];
            if (!(change > passTol[i] && pass < doubleExponentialMaxPasses)) {
                out.stepTimesSum[i] = (h * 0.5) * sum[i];
                active.erase(i);
            }
        }
        h = h * 0.5;
        ++pass;
    }
    return out;
}

// One function: f(x) returns its value.
template <class Integrand>
inline DoubleExponentialSum doubleExponentialSum(Integrand&& f, double lower,
                                                 double upper) noexcept {
    struct One {
        Integrand& f;
        void operator()(double x, FunctionSet wanted, double* values) const {
            if (wanted.contains(0)) values[0] = f(x);
        }
        void pair(double xLow, double xHigh, FunctionSet wanted, double* low, double* high) const {
            if (!wanted.contains(0)) return;
            low[0] = f(xLow);
            high[0] = f(xHigh);
        }
        FunctionSet stopRequests() const { return {}; }
    };
    const DoubleExponentialSums<1> r = doubleExponentialSums<1>(One{f}, lower, upper);
    return {r.stepTimesSum[0], r.passes[0]};
}

}  // namespace lorvane::detail
