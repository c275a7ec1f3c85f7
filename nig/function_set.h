// SPDX-License-Identifier: BSD-3-Clause
// A set of the functions (laws) that one quadrature walk integrates
// together, by index from 0: those wanted at a node, still walking, checked
// or asked to stop.
#pragma once

namespace lorvane::detail {

class FunctionSet {
public:
    constexpr FunctionSet() noexcept = default;

    // Functions 0 to n - 1.
    static constexpr FunctionSet firstOf(int n) noexcept { return FunctionSet((1u << n) - 1u); }

    constexpr bool contains(int i) const noexcept { return ((bits_ >> i) & 1u) != 0u; }
    constexpr bool empty() const noexcept { return bits_ == 0u; }
    constexpr FunctionSet common(FunctionSet other) const noexcept { return FunctionSet(bits_ & other.bits_); }
    constexpr FunctionSet without(FunctionSet other) const noexcept { return FunctionSet(bits_ & ~other.bits_); }

    constexpr void insert(int i) noexcept { bits_ |= 1u << i; }
    constexpr void erase(int i) noexcept { bits_ &= ~(1u << i); }
    constexpr void erase(FunctionSet other) noexcept { bits_ &= ~other.bits_; }

private:
    explicit constexpr FunctionSet(unsigned bits) noexcept : bits_(bits) {}
    unsigned bits_ = 0u;
};

}  // namespace lorvane::detail
