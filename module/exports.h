// SPDX-License-Identifier: BSD-3-Clause
// The module's exports (module/exports.inc) as a C++ table, and the function
// type of an export of a given arity, for code that binds them by name.
#pragma once

#include <array>
#include <cstddef>
#include <utility>

#include "lorvane.h"

namespace lorvane::module {

struct Export {
    const char* name;
    int ordinal;
    std::size_t arity;
    const char* arguments;    // comma-separated argument names
    const char* description;  // one line
};

inline constexpr Export exports[] = {
#define LORVANE_EXPORT(name, ordinal, arity, arguments, description) {#name, ordinal, arity, arguments, description},
#include "module/exports.inc"
#undef LORVANE_EXPORT
};

inline constexpr std::size_t exportCount = sizeof exports / sizeof exports[0];

namespace detail {
template <std::size_t>
using Double = double;
template <class Indices>
struct FunctionOf;
template <std::size_t... i>
struct FunctionOf<std::index_sequence<i...>> {
    typedef double(LORVANE_CALL* type)(Double<i>...);
};
}  // namespace detail

// double (*)(double, ..., double) with arity arguments, in the module's
// calling convention.
template <std::size_t arity>
using Function = typename detail::FunctionOf<std::make_index_sequence<arity>>::type;

namespace detail {
template <std::size_t arity, std::size_t... i>
double callWith(Function<arity> f, const double* args, std::index_sequence<i...>) {
    return f(args[i]...);
}
template <std::size_t arity>
double callSymbol(void* symbol, const double* args) {
    return callWith<arity>(reinterpret_cast<Function<arity>>(symbol), args, std::make_index_sequence<arity>());
}
constexpr std::size_t largestArity() {
    std::size_t n = 0;
    for (const Export& e : exports) n = e.arity > n ? e.arity : n;
    return n;
}
template <std::size_t... arity>
constexpr std::array<double (*)(void*, const double*), sizeof...(arity)> callers(std::index_sequence<arity...>) {
    return {&callSymbol<arity>...};
}
}  // namespace detail

// Calls the export at symbol, a function of arity doubles (an arity of the
// table), with args[0..arity).
inline double call(void* symbol, std::size_t arity, const double* args) {
    static constexpr auto byArity = detail::callers(std::make_index_sequence<detail::largestArity() + 1>());
    return byArity[arity](symbol, args);
}

}  // namespace lorvane::module
