/*
 * Tests the checked number types Byte, Integer and Long, along with roundHalfEven and single. It
 * covers range limits, arithmetic that leaves a range, narrowing conversions, conversion from
 * double, and which ErrorCode each failure raises as a RunTimeError. errorOf turns a thrown error
 * into its code, so each failing case fits in one expectation.
 */
#include "ui/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace {

using ui::Byte;
using ui::ErrorCode;
using ui::Integer;
using ui::Long;
using ui::RunTimeError;

// Runs f and returns the code of the RunTimeError it throws. If nothing is thrown, it records a
// failure and returns Overflow only so that the call has a value.
template <class F>
ErrorCode errorOf(F&& f) {
    try {
        f();
    } catch (const RunTimeError& e) {
        return e.code();
    }
    ADD_FAILURE() << "no run-time error";
    return ErrorCode::Overflow;
}

TEST(RoundHalfEven, RoundsExactHalvesToTheEvenNeighbour) {
    struct Case {
        double in;
        double out;
    };
    // Only exact halves go to the even side: 2.5 becomes 2 and -2.5 becomes -2, while 2.5001
    // becomes 3.
    const Case cases[] = {{0.5, 0},     {1.5, 2},   {2.5, 2}, {-0.5, 0},   {-1.5, -2},  {-2.5, -2},
                          {166.5, 166}, {22.5, 22}, {4.5, 4}, {2.4999, 2}, {2.5001, 3}, {7, 7}};
    for (const Case& c : cases) {
        EXPECT_EQ(ui::roundHalfEven(c.in), c.out) << c.in;
    }
}

TEST(CheckedNumbers, HoldEveryValueOfTheirRangeAndNothingBeyond) {
    EXPECT_EQ(Byte(255).value(), 255);
    EXPECT_EQ(Integer(-32768).value(), -32768);
    EXPECT_EQ(Long(std::numeric_limits<std::int32_t>::min()).value(), INT32_MIN);

    EXPECT_EQ(errorOf([] { Byte(256); }), ErrorCode::Overflow);
    EXPECT_EQ(errorOf([] { Byte(-1); }), ErrorCode::Overflow);
    EXPECT_EQ(errorOf([] { Integer(32768); }), ErrorCode::Overflow);
    // The results of arithmetic are range-checked, not just the values the constructors are given.
    EXPECT_EQ(errorOf([] { Byte(255) + 1; }), ErrorCode::Overflow);
    EXPECT_EQ(errorOf([] { Byte(0) - 1; }), ErrorCode::Overflow);
    EXPECT_EQ(errorOf([] { Long::max() + 1; }), ErrorCode::Overflow);
    EXPECT_EQ(errorOf([] { Long::min() - 1; }), ErrorCode::Overflow);
    // 200 * 200 = 40000, which is beyond Integer's 32767.
    EXPECT_EQ(errorOf([] { Integer(200) * 200; }), ErrorCode::Overflow);
    EXPECT_EQ(errorOf([] { Integer::from(Long(32768)); }), ErrorCode::Overflow);
    // Division by zero has its own code, distinct from Overflow.
    EXPECT_EQ(errorOf([] { Long(1) / 0; }), ErrorCode::DivisionByZero);
}

// A wider checked type takes a narrower one's value implicitly; the other way round it takes an
// explicit, range-tested from().
static_assert(std::is_convertible_v<Byte, Integer> && std::is_convertible_v<Integer, Long>);
static_assert(!std::is_convertible_v<Long, Integer> && !std::is_convertible_v<Integer, Byte>);
// An int8_t reaches negatives that a Byte cannot hold, so this conversion is not implicit either.
static_assert(!std::is_convertible_v<ui::Checked<std::int8_t>, Byte>);

TEST(CheckedNumbers, ConvertFromFloatingPointHalfToEvenWithARangeTest) {
    // 185 * 0.9 comes to 166.5, which goes to the even 166; 25 * 0.9 comes to 22.5, which goes to
    // 22.
    EXPECT_EQ(Long::fromDouble(185 * 0.9).value(), 166);
    EXPECT_EQ(Long::fromDouble(25 * 0.9).value(), 22);
    EXPECT_EQ(Integer::fromDouble(32767.4).value(), 32767);
    // Rounding happens before the range test: -32768.5 goes to -32768, which fits, but 32767.5
    // goes to 32768, which does not.
    EXPECT_EQ(Integer::fromDouble(-32768.5).value(), -32768);
    EXPECT_EQ(errorOf([] { Integer::fromDouble(32767.5); }), ErrorCode::Overflow);
    EXPECT_EQ(errorOf([] { Long::fromDouble(std::nan("")); }), ErrorCode::Overflow);
    EXPECT_EQ(errorOf([] { Long::fromDouble(INFINITY); }), ErrorCode::Overflow);
}

TEST(CheckedNumbers, IntegerDivisionDropsTheRemainderAndSaturationClamps) {
    EXPECT_EQ((Integer(7) / 2).value(), 3);
    // Division truncates toward zero, so -7 / 2 gives -3, not -4.
    EXPECT_EQ((Integer(-7) / 2).value(), -3);
    EXPECT_EQ(Long::max().saturatingAdd(1), Long::max());
    EXPECT_EQ(Long::min().saturatingAdd(-1), Long::min());
    EXPECT_EQ(Long(5).saturatingAdd(-7).value(), -2);
    // 2147473648 + 10000 is 2147483648, one more than INT32_MAX; the case below it lands exactly
    // on INT32_MAX.
    EXPECT_FALSE(Long::sumFits(2147473648, 10000));
    EXPECT_TRUE(Long::sumFits(2147473647, 10000));
}

TEST(Single, RaisesTheFloatingPointErrorForAResultThatIsNotAFiniteSingle) {
    EXPECT_EQ(ui::single(5175.0 - 1), 5174.0F);
    EXPECT_EQ(errorOf([] { ui::single(std::nan("")); }), ErrorCode::FloatingPoint);
    // 1e39 is beyond the largest finite float, and it raises FloatingPoint rather than Overflow.
    EXPECT_EQ(errorOf([] { ui::single(1e39); }), ErrorCode::FloatingPoint);
    EXPECT_EQ(errorOf([] { ui::single(-INFINITY); }), ErrorCode::FloatingPoint);
}

} // namespace
