#pragma once

#include "ui/run_time_error.h"

#include <cmath>
#include <compare>
#include <concepts>
#include <cstdint>
#include <limits>
#include <utility>

namespace ui {

// Rounds to the nearest whole number, an exact half to the even neighbour, whatever the
// floating-point environment's rounding mode is.
constexpr double roundHalfEven(double v) {
    const double below = std::floor(v);
    const double fraction = v - below;
    if (fraction > 0.5) {
        return below + 1;
    }
    if (fraction < 0.5) {
        return below;
    }
    return std::fmod(below, 2.0) == 0 ? below : below + 1;
}

// A coordinate taken to single precision before it is compared or stored. A result that is
// not a finite single (an invalid operation or an overflow on the way) is a run-time error.
inline float single(double v) {
    if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max()) {
        throw RunTimeError(ErrorCode::FloatingPoint);
    }
    return static_cast<float>(v);
}

// An integer type narrow enough for checked arithmetic: sums and products are formed in 64 bits.
template <typename T>
concept CheckableInteger = std::integral<T> && sizeof(T) <= 4;

// Whether the integer type To holds every value of the integer type From.
template <std::integral From, std::integral To>
constexpr bool holdsEveryValue() {
    return std::in_range<To>(std::numeric_limits<From>::min()) &&
           std::in_range<To>(std::numeric_limits<From>::max());
}

// An integer type that converts to the integer type To without loss.
template <typename From, typename To>
concept WidensTo = std::integral<From> && holdsEveryValue<From, To>();

// An integer whose arithmetic and conversions are range-checked: a result that does not fit
// raises Overflow instead of wrapping.
template <CheckableInteger T>
class Checked {
public:
    using value_type = T;

    constexpr Checked() = default;

    // From a plain integer, tested against the range.
    template <std::integral U>
    constexpr Checked(U v) : v_(narrow(v)) {} // NOLINT(google-explicit-constructor)

    // Widening from a smaller checked type never fails, so it is implicit.
    template <WidensTo<T> U>
    constexpr Checked(Checked<U> o) : v_(o.value()) {} // NOLINT(google-explicit-constructor)

    // Narrowing from another checked type, tested against the range.
    template <std::integral U>
    static constexpr Checked from(Checked<U> o) {
        return Checked(o.value());
    }

    // From floating point: rounded half to even, then tested against the range.
    static constexpr Checked fromDouble(double v) {
        const double rounded = std::isfinite(v) ? roundHalfEven(v) : v;
        if (!(rounded >= static_cast<double>(std::numeric_limits<T>::min()) &&
              rounded <= static_cast<double>(std::numeric_limits<T>::max()))) {
            throw RunTimeError(ErrorCode::Overflow);
        }
        return Checked(static_cast<T>(rounded));
    }

    static constexpr Checked max() { return Checked(std::numeric_limits<T>::max()); }
    static constexpr Checked min() { return Checked(std::numeric_limits<T>::min()); }

    constexpr T value() const { return v_; }

    friend constexpr Checked operator+(Checked a, Checked b) { return Checked(wide(a) + wide(b)); }
    friend constexpr Checked operator-(Checked a, Checked b) { return Checked(wide(a) - wide(b)); }
    friend constexpr Checked operator*(Checked a, Checked b) { return Checked(wide(a) * wide(b)); }
    // Integer division: the remainder is dropped.
    friend constexpr Checked operator/(Checked a, Checked b) {
        if (b.v_ == 0) {
            throw RunTimeError(ErrorCode::DivisionByZero);
        }
        return Checked(wide(a) / wide(b));
    }
    constexpr Checked& operator++() { return *this = *this + 1; }
    constexpr Checked& operator--() { return *this = *this - 1; }

    // The sum clamped to the type's range instead of overflowing.
    constexpr Checked saturatingAdd(Checked b) const {
        const std::int64_t sum = wide(*this) + wide(b);
        if (sum > wide(max())) {
            return max();
        }
        if (sum < wide(min())) {
            return min();
        }
        return Checked(sum);
    }
    // Whether a + b stays inside the range.
    static constexpr bool sumFits(Checked a, Checked b) {
        return std::in_range<T>(wide(a) + wide(b));
    }

    friend constexpr bool operator==(Checked a, Checked b) { return a.v_ == b.v_; }
    friend constexpr auto operator<=>(Checked a, Checked b) { return a.v_ <=> b.v_; }

private:
    static constexpr std::int64_t wide(Checked c) { return static_cast<std::int64_t>(c.v_); }

    template <std::integral U>
    static constexpr T narrow(U v) {
        if (!std::in_range<T>(v)) {
            throw RunTimeError(ErrorCode::Overflow);
        }
        return static_cast<T>(v);
    }

    T v_ = 0;
};

using Byte = Checked<std::uint8_t>;    // 0 … 255
using Integer = Checked<std::int16_t>; // −32768 … 32767
using Long = Checked<std::int32_t>;    // −2147483648 … 2147483647

} // namespace ui
