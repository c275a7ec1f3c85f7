// SPDX-License-Identifier: BSD-3-Clause
// Prices per second of the command line's book pricer (check pass and
// pricing pass, as `lorvane price` runs them) on a 10^6-row book, at 1 and
// 2 threads, output discarded. The book: S = 100, strikes 60 to 140,
// maturities 0.05 to 2.05, four laws with their martingale drifts, upper 5;
// and a variant without mu and upper, which the pricer works out, over eight
// maturities.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "array_inputs.h"
#include "book_pricer.h"
#include "lorvane.h"
#include "lorvane_inputs.h"

namespace {

std::FILE* makeBook(bool withInputs) {
    std::FILE* f = std::tmpfile();
    const double laws[4][3] = {{15, -5, 0.5}, {6, -1, 0.6}, {25, 3, 0.8}, {10, -2, 0.3}};
    std::fputs(withInputs ? "id,S,K,T,r,alpha,beta,delta,mu,upper\n" : "id,S,K,T,r,alpha,beta,delta\n", f);
    const auto p = lorvane::bench::priceArguments();
    for (long i = 0; i < lorvane::bench::arrayLength; ++i) {
        const double* law = laws[i % 4];
        // Without mu and upper: eight maturities, as a surface has, so that
        // the worked-out limits repeat.
        const double T = withInputs ? p.T[i] : 0.25 * static_cast<double>(1 + (i / 4) % 8);
        std::fprintf(f, "%ld,100,%.17g,%.17g,0.03,%g,%g,%g", i, p.K[i], T, law[0], law[1], law[2]);
        if (withInputs)
            std::fprintf(f, ",%.17g,5", lorvane::martingale_mu(0.03, law[0], law[1], law[2]));
        std::fputc('\n', f);
    }
    std::fflush(f);
    return f;
}

void priceBook(benchmark::State& state, bool withInputs) {
    static std::FILE* books[2] = {nullptr, nullptr};
    std::FILE*& book = books[withInputs];
    if (!book) book = makeBook(withInputs);
    std::FILE* sink = std::fopen("/dev/null", "w");
    lorvane::tools::BookSettings settings;
    settings.threads = static_cast<unsigned>(state.range(0));
    long rows = 0;
    for (auto _ : state) {
        lorvane::tools::Error error;
        std::rewind(book);
        if (!lorvane::tools::checkBook(book, nullptr, rows, error)) state.SkipWithError(error.text().c_str());
        std::rewind(book);
        if (!lorvane::tools::priceBook(book, sink, NIG_Call_BS_style, rows, settings, error))
            state.SkipWithError(error.text().c_str());
    }
    std::fclose(sink);
    state.counters["prices_per_second"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(rows), benchmark::Counter::kIsRate);
}

void BM_PriceBook(benchmark::State& state) { priceBook(state, true); }
void BM_PriceBookWorkingOutInputs(benchmark::State& state) { priceBook(state, false); }

BENCHMARK(BM_PriceBook)->Arg(1)->Arg(2)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_PriceBookWorkingOutInputs)->Arg(1)->Arg(2)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
