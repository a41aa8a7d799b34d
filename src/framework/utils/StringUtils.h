#pragma once
// The texts the screens show for numbers and times: coin amounts with thousands grouped by
// spaces, abbreviated large numbers (K, M, B, T) and countdowns. Pure functions; one fixed
// culture ("." as the decimal point).
//
//   StringUtils::CurrencyFormat(std::to_string(coins))   // "12 345"
//   StringUtils::ShortNumberFormat(2500000, 1)            // "2.5M"
//   StringUtils::DateFormatHoursMinutesSecundes(3725)     // "1:2:05"
#include <array>
#include <string>
#include <string_view>

namespace lumo {

class StringUtils {
public:
    StringUtils() = delete;

    // The no-break space (U+00A0, UTF-8) that groups amounts with a fraction.
    static constexpr std::string_view CurrencySpace = "\xC2\xA0";
    // A new string holding the no-break space.
    static std::string DefaultDigitDelimiter() { return std::string(CurrencySpace); }
    // The group separator of whole amounts: a plain space.
    static constexpr std::string_view GroupSeparator = " ";
    // Suffixes by the number of divisions by 1000.
    static constexpr std::array<std::string_view, 5> LEVELS_SIGNS = {"", "K", "M", "B", "T"};
    static constexpr int LEVELS_SIGNS_COUNT = 5;

    // `value` rounded to a whole number, grouped by three with a plain space: 1234567 -> "1 234 567".
    static std::string LongToStringFormat(double value);
    // Below 1000 as LongToStringFormat; otherwise thousands "K", millions "M" or billions "B" (no
    // larger suffix), with `afrerDot` decimals rounded half to even, or rounded down when 0.
    // `afrerDot` outside 0..15 throws ArgumentOutOfRangeException.
    static std::string ShortNumberFormat(double value, int afrerDot);
    // `value` shortened to at most `resultLength` characters by moving to thousands, millions, ...
    // with a letter; short enough values come back whole (grouped when `splitDecades`).
    static std::string NumberFormat(double value, int resultLength, int maxDigitsAfterDot, bool dotConsider,
                                    bool letterConsider, bool splitDecades);
    // A coin amount from its decimal text: whole numbers grouped by plain spaces ("-2500" ->
    // "-2 500"); a text with a fraction and at most three characters before the point comes back
    // as it is, a longer one is grouped with no-break spaces. Not a number: FormatException.
    static std::string CurrencyFormat(std::string_view input);
    // A two-digit clock field: 0..9 get a leading "0", anything else is the plain number.
    static std::string TimeFormat(int value);
    // A countdown: "h:m:ss" from an hour on, else "m:ss" (hours and minutes unpadded).
    static std::string DateFormatHoursMinutesSecundes(int seconds);
};

class IntExtensions {
public:
    IntExtensions() = delete;
    static constexpr std::string_view SingleSpace = " ";
    // Digits grouped by three with a plain space: -1000 -> "-1 000".
    static std::string ToPrettyString(int value);
    static std::string ToPrettyString(long value);
    static std::string ToPrettyString(long long value);
};

// The first line of `text` directly followed by the second (lines split at line feeds, no
// separator between them); the whole text when it has one line.
std::string JoinFirstTwoLines(std::string_view text);

}  // namespace lumo
