// Number and countdown texts as the screens show them, and Unix time conversions.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Exceptions.h"
#include "framework/utils/DateTimeExtensions.h"
#include "framework/utils/StringUtils.h"
#include "framework/utils/internal/NumberText.h"

namespace {

using lumo::StringUtils;
// The UTF-8 bytes of U+00A0. It is joined with + in the tables because a hex escape swallows
// following hex digits, so writing 234 straight after it in one literal would change the
// character.
const std::string NBSP = "\xC2\xA0";

TEST(StringUtilsTest, HelloCoinAmounts) { EXPECT_EQ(StringUtils::CurrencyFormat(std::to_string(12345)), "12 345"); }

TEST(StringUtilsTest, CurrencyFormat) {
    // Two separators are in play: whole numbers group with a plain space, numbers with a fraction
    // with NBSP. Digits after the point are not grouped, and exponents and commas are accepted on
    // input.
    const std::pair<const char*, std::string> cases[] = {
        {"0", "0"},
        {"999", "999"},
        {"1000", "1 000"},
        {"-2500", "-2 500"},
        {"2147483647", "2 147 483 647"},
        {"-2147483648", "-2 147 483 648"},
        {"100000", "100 000"},
        {"123.4", "123.4"},  // at most three characters before the point
        {"-12.5", "-12.5"},
        {"1234.5", "1" + NBSP + "234.5"},  // fractions group with no-break spaces
        {"12345.67", "12" + NBSP + "345.67"},
        {"-1234.5", "-1" + NBSP + "234.5"},
        {"-123.4", "-123.4"},  // the sign is not a digit of the first group
        {"+5", "5"},           // a whole number goes through the number itself
        {"007", "7"},
        {"1e3", "1 000"},
        {"1,000", "1 000"},
        {"9223372036854775807", "9 223 372 036 854 780 000"},  // beyond a double's 15 digits
    };
    for (const auto& [input, expected] : cases) EXPECT_EQ(StringUtils::CurrencyFormat(input), expected) << input;
    // The whole text has to be a number. A valid start such as the 12 in "12a", a lone sign or an
    // exponent without digits throws instead of giving a partial result.
    for (const char* bad : {"", "abc", "12a", "1..2", "-", "1e"})
        EXPECT_THROW(StringUtils::CurrencyFormat(bad), engine::FormatException) << bad;
}

TEST(StringUtilsTest, LongToStringFormatRoundsHalfAwayAndGroups) {
    // Halves move away from zero, so 2.5 gives 3 and -2.5 gives -3. Rounding comes before
    // grouping, which lets 999999.5 gain a digit and a group, and -0.4 loses its sign along with
    // its fraction. 1e20 is past the 64-bit integer range, so the value can't be passed through
    // such an integer.
    const std::pair<double, const char*> cases[] = {
        {1234567, "1 234 567"},
        {999, "999"},
        {0, "0"},
        {-1000, "-1 000"},
        {2.5, "3"},
        {0.5, "1"},
        {-2.5, "-3"},
        {1234.4999, "1 234"},
        {-0.4, "0"},
        {999999.5, "1 000 000"},
        {1e20, "100 000 000 000 000 000 000"},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(StringUtils::LongToStringFormat(value), expected) << value;
}

TEST(StringUtilsTest, ShortNumberFormat) {
    struct Case {
        double Value;
        int AfterDot;
        const char* Expected;
    };
    // Without decimals the scaled value is cut, not rounded: 1999 gives 1K and 999999 stays 999K.
    // With decimals a tie goes to the even digit, so 1.125 becomes 1.12 and 1.135 becomes 1.14. B
    // is the largest letter here, hence 1000B, and a negative value falls back to the grouped
    // form.
    const Case cases[] = {
        {1500, 0, "1K"},     {1500, 1, "1.5K"},     {2500000, 1, "2.5M"}, {999, 1, "999"},    {1000000, 0, "1M"},
        {1e12, 0, "1000B"},  {1999, 0, "1K"},       {1250, 2, "1.25K"},   {1125, 2, "1.12K"}, {1135, 2, "1.14K"},
        {999999, 0, "999K"}, {1234567, 2, "1.23M"}, {-5000, 1, "-5 000"}, {3e9, 1, "3B"},
    };
    for (const auto& c : cases) EXPECT_EQ(StringUtils::ShortNumberFormat(c.Value, c.AfterDot), c.Expected) << c.Value;
    EXPECT_THROW(StringUtils::ShortNumberFormat(1500, 16), engine::ArgumentOutOfRangeException);
}

TEST(StringUtilsTest, NumberFormat) {
    struct Case {
        double Value;
        int Length, AfterDot;
        bool Dot, Letter, Split;
        const char* Expected;
    };
    // Length works as a budget of characters that includes the letter and the group spaces.
    // "1234K" fills 5, so at 4 the value moves on to "1.2M". The minus sign is not counted, and
    // with Dot false neither is the point, which is how "1.23M" fits into 4.
    const Case cases[] = {
        {1234567, 5, 1, true, true, false, "1234K"},
        {1234567, 7, 1, true, true, false, "1234567"},
        {1234567, 9, 1, true, true, true, "1 234 567"},
        {1234567, 4, 1, true, true, false, "1.2M"},
        {1234567, 4, 2, false, true, false, "1.23M"},
        {-1234567, 4, 1, true, true, false, "-1.2M"},
        {1e12, 4, 0, true, true, false, "1T"},
        {1e15, 4, 0, true, true, false, "1"},  // past "T" there is no letter
        {12, 1, 0, true, true, false, "0K"},   // no length fits: stops instead of looping
        {0, 0, 0, true, true, false, "-0K"},   // only positive values lose the sign
    };
    for (const auto& c : cases)
        EXPECT_EQ(StringUtils::NumberFormat(c.Value, c.Length, c.AfterDot, c.Dot, c.Letter, c.Split), c.Expected)
            << c.Value << " in " << c.Length;
}

TEST(StringUtilsTest, Countdowns) {
    const std::pair<int, const char*> times[] = {{7, "07"}, {0, "00"}, {10, "10"}, {-3, "-3"}, {59, "59"}};
    for (const auto& [value, expected] : times) EXPECT_EQ(StringUtils::TimeFormat(value), expected);
    // Only the seconds are padded: 3725 = 1 * 3600 + 2 * 60 + 5 gives "1:2:05". The hours part is
    // left out when it is zero and does not roll over into days, so 90061 shows 25 hours.
    const std::pair<int, const char*> countdowns[] = {
        {3725, "1:2:05"}, {125, "2:05"},    {59, "0:59"},       {7200, "2:0:00"},   {0, "0:00"},
        {3599, "59:59"},  {3600, "1:0:00"}, {-3600, "-1:0:00"}, {90061, "25:1:01"},
    };
    for (const auto& [seconds, expected] : countdowns)
        EXPECT_EQ(StringUtils::DateFormatHoursMinutesSecundes(seconds), expected) << seconds;
}

TEST(StringUtilsTest, PrettyIntegersAndConstants) {
    EXPECT_EQ(lumo::IntExtensions::ToPrettyString(1234567), "1 234 567");
    EXPECT_EQ(lumo::IntExtensions::ToPrettyString(-1000), "-1 000");
    EXPECT_EQ(lumo::IntExtensions::ToPrettyString(0), "0");
    // The smallest 64-bit value is written as a subtraction because its magnitude does not fit a
    // long long literal. For the same reason a formatter that simply negated the number would
    // overflow.
    EXPECT_EQ(lumo::IntExtensions::ToPrettyString(-9223372036854775807LL - 1), "-9 223 372 036 854 775 808");
    EXPECT_EQ(StringUtils::DefaultDigitDelimiter(), NBSP);
    EXPECT_EQ(StringUtils::CurrencySpace, NBSP);
}

TEST(NumberTextTest, DefaultDoubleText) {
    // Plain digits are used from 0.0001 up to below 1E+15, and an exponent of at least two digits
    // outside that range. The digits are the shortest that read back as the same double, so 0.1
    // stays short while a third needs sixteen.
    const std::pair<double, const char*> cases[] = {
        {1500, "1500"},
        {1.5, "1.5"},
        {0.1, "0.1"},
        {1e14, "100000000000000"},
        {1e15, "1E+15"},
        {1.5e-5, "1.5E-05"},
        {0.0001, "0.0001"},
        {-2.25, "-2.25"},
        {0, "0"},
        {1.0 / 3, "0.3333333333333333"},
        {1e300, "1E+300"},
        {123456.789, "123456.789"},
        {0.00012, "0.00012"},
        {5e-324, "5E-324"},
        {1.7976931348623157e308, "1.7976931348623157E+308"},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(lumo::DoubleToString(value), expected);
    EXPECT_EQ(lumo::DoubleToString(NAN), "NaN");
    EXPECT_EQ(lumo::DoubleToString(-INFINITY), "-Infinity");
}

TEST(DateTimeExtensionsTest, UnixTime) {
    using engine::DateTime;
    using engine::DateTimeKind;
    using lumo::DateTimeExtensions;
    EXPECT_EQ(DateTimeExtensions::ToUnixTimestamp(DateTime(1970, 1, 1, 0, 0, 1, 900, DateTimeKind::Utc)), 1);
    // Half a second before the epoch is -0.5, which gives -1: the conversion rounds down, where
    // cutting towards zero would give 0.
    EXPECT_EQ(DateTimeExtensions::ToUnixTimestamp(DateTime(1969, 12, 31, 23, 59, 59, 500, DateTimeKind::Utc)), -1);
    // The double form also holds whole seconds; the 250 milliseconds are dropped.
    EXPECT_EQ(DateTimeExtensions::ToDoubleUnixTimestamp(DateTime(2001, 9, 9, 1, 46, 40, 250, DateTimeKind::Utc)), 1e9);
    DateTime half = DateTimeExtensions::FromUnixTimestamp(1.5);
    EXPECT_EQ(half, DateTime(1970, 1, 1, 0, 0, 1, 500, DateTimeKind::Utc));
    EXPECT_EQ(half.Kind(), DateTimeKind::Utc);
    // A tiny negative time has to land one tick before the epoch and not collapse onto it.
    EXPECT_EQ(DateTimeExtensions::FromUnixTimestamp(-0.00000019).Ticks(), DateTime::UnixEpochTicks - 1);
    EXPECT_EQ(DateTimeExtensions::AsUnixTime(86400), DateTime(1970, 1, 2, 0, 0, 0, 0, DateTimeKind::Utc));
    EXPECT_EQ(DateTimeExtensions::FromUnixTimestamp(std::int64_t{1'700'000'000}).Kind(), DateTimeKind::Utc);
    // A local time names an instant: converting it gives that instant's Unix seconds.
    DateTime utc(2025, 6, 1, 12, 0, 0, 0, DateTimeKind::Utc);
    EXPECT_EQ(DateTimeExtensions::ToUnixTimestamp(utc.ToLocalTime()), DateTimeExtensions::ToUnixTimestamp(utc));
    // This is more than 12,000 years after 1970, beyond the dates DateTime can hold.
    EXPECT_THROW(DateTimeExtensions::FromUnixTimestamp(std::int64_t{400'000'000'000}),
                 engine::ArgumentOutOfRangeException);
    // NaN makes every ordered comparison false, so a range check that only looks for too small or
    // too large would let it through.
    EXPECT_THROW(DateTimeExtensions::FromUnixTimestamp(NAN), engine::ArgumentOutOfRangeException);
}

}  // namespace
