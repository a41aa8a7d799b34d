#include "framework/utils/StringUtils.h"

#include <fmt/format.h>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "engine/core/Exceptions.h"
#include "framework/utils/internal/NumberText.h"

namespace lumo {

namespace {

// Math.Round(value, digits): scale, round half to even, scale back; too large to have decimals: as is.
double RoundHalfEven(double value, int digits) {
    if (std::fabs(value) >= 1e16) return value;
    double power = std::pow(10.0, digits);
    return std::nearbyint(value * power) / power;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads a decimal number the way amounts arrive: blanks around, an optional sign, digits with
// optional "," group marks, an optional fraction and exponent.
bool TryParseNumber(std::string_view text, double& value) {
    std::size_t b = 0, e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
    std::string clean;
    std::size_t i = b;
    if (i < e && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-') clean += '-';
        ++i;
    }
    bool digits = false, inFraction = false, inExponent = false;
    for (; i < e; ++i) {
        char c = text[i];
        if (IsDigit(c)) {
            digits = true;
            clean += c;
        } else if (c == ',' && !inFraction && !inExponent && digits) {
            continue;
        } else if (c == '.' && !inFraction && !inExponent) {
            inFraction = true;
            clean += c;
        } else if ((c == 'e' || c == 'E') && digits && !inExponent) {
            inExponent = true;
            clean += 'e';
            if (i + 1 < e && (text[i + 1] == '+' || text[i + 1] == '-')) clean += text[++i];
            if (i + 1 >= e || !IsDigit(text[i + 1])) return false;
        } else {
            return false;
        }
    }
    if (!digits) return false;
#if defined(__cpp_lib_to_chars)
    auto [end, ec] = std::from_chars(clean.data(), clean.data() + clean.size(), value);
    return ec == std::errc() && end == clean.data() + clean.size() && std::isfinite(value);
#else
    // libc++ 13 (the browser build) has no floating-point from_chars; its C library's strtod
    // ignores the locale, and out-of-range results report ERANGE as from_chars would.
    errno = 0;
    char* end = nullptr;
    value = std::strtod(clean.c_str(), &end);
    return errno == 0 && end == clean.c_str() + clean.size() && std::isfinite(value);
#endif
}

// "-?[1-9][0-9]{0,14}": a whole number that a double holds exactly, written canonically.
bool IsPlainInteger(std::string_view text) {
    if (!text.empty() && text.front() == '-') text.remove_prefix(1);
    if (text.empty() || text.size() > 15 || text.front() == '0') return false;
    for (char c : text)
        if (!IsDigit(c)) return false;
    return true;
}

}  // namespace

std::string StringUtils::LongToStringFormat(double value) { return FormatGroupedWhole(value, GroupSeparator); }

std::string StringUtils::ShortNumberFormat(double value, int afrerDot) {
    if (afrerDot < 0 || afrerDot > 15)
        throw engine::ArgumentOutOfRangeException("afrerDot", "Rounding digits must be between 0 and 15, inclusive.");
    if (value < 1000) return LongToStringFormat(value);
    double shown = value / 1000;
    std::string_view suffix = "K";
    if (shown >= 1000) {
        shown /= 1000;
        suffix = "M";
        if (shown >= 1000) {
            shown /= 1000;
            suffix = "B";
        }
    }
    shown = afrerDot != 0 ? RoundHalfEven(shown, afrerDot) : std::floor(shown);
    return DoubleToString(shown) + std::string(suffix);
}

std::string StringUtils::NumberFormat(double value, int resultLength, int maxDigitsAfterDot, bool dotConsider,
                                      bool letterConsider, bool splitDecades) {
    std::string s = DoubleToString(value);
    if (resultLength >= 1 && static_cast<int>(s.size()) <= resultLength)
        return splitDecades ? LongToStringFormat(value) : s;

    std::string sign = value > 0 ? "" : "-";
    double v = std::fabs(value);
    const int limit = resultLength - (letterConsider ? 1 : 0);
    const double power = std::pow(10.0, maxDigitsAfterDot);
    int i = 1;
    int w = 0;
    for (;;) {
        v /= 1000;
        v = std::nearbyint(v * power) / power;
        w = static_cast<int>(DoubleToString(std::floor(v)).size());
        // Once the whole part is a single digit, dividing further cannot shorten it: stop there
        // rather than loop for ever on a length that no number fits.
        if (w <= limit || w <= 1 || !std::isfinite(v)) break;
        ++i;
    }
    std::string t = DoubleToString(v);
    if (v != std::floor(v)) {
        int k = std::min(maxDigitsAfterDot, resultLength - (dotConsider ? 1 : 0) - (letterConsider ? 1 : 0) - w);
        std::size_t keep = static_cast<std::size_t>(w) + (k > 0 ? static_cast<std::size_t>(k) + 1 : 0);
        if (keep < t.size()) t.resize(keep);
    }
    std::string_view letter = i < LEVELS_SIGNS_COUNT ? LEVELS_SIGNS[static_cast<std::size_t>(i)] : "";
    return sign + t + std::string(letter);
}

std::string StringUtils::CurrencyFormat(std::string_view input) {
    // Every coin amount is the text of an int: group its digits directly (the same result as
    // going through the double, which holds such numbers exactly).
    if (IsPlainInteger(input)) return GroupThousands(input, GroupSeparator);

    double x = 0;
    if (!TryParseNumber(input, x))
        throw engine::FormatException("The amount '" + std::string(input) + "' is not a decimal number.");
    auto point = input.find('.');
    if (x != 0 && point == std::string_view::npos) return NumberFormat(x, 2147483647, 0, true, true, true);
    if (point < 4) return std::string(input);  // npos is never below 4

    std::string_view whole = input.substr(0, point);
    std::string_view tail = point == std::string_view::npos ? std::string_view() : input.substr(point);
    return GroupThousands(whole, CurrencySpace) + std::string(tail);
}

std::string StringUtils::TimeFormat(int value) {
    if (value >= 0 && value <= 9) return std::string("0") + static_cast<char>('0' + value);
    return std::to_string(value);
}

std::string StringUtils::DateFormatHoursMinutesSecundes(int seconds) {
    int h = seconds / 3600;
    int m = seconds / 60 - h * 60;
    int r = seconds % 60;
    if (h != 0) return fmt::format("{0}:{1}:{2}", h, m, TimeFormat(r));
    return fmt::format("{0}:{1}", m, TimeFormat(r));
}

std::string IntExtensions::ToPrettyString(int value) { return FormatGroupedInteger(value, SingleSpace); }
std::string IntExtensions::ToPrettyString(long value) { return FormatGroupedInteger(value, SingleSpace); }
std::string IntExtensions::ToPrettyString(long long value) { return FormatGroupedInteger(value, SingleSpace); }

std::string JoinFirstTwoLines(std::string_view text) {
    auto first = text.find('\n');
    if (first == std::string_view::npos) return std::string(text);
    auto second = text.find('\n', first + 1);
    std::string out(text.substr(0, first));
    out += text.substr(first + 1, second == std::string_view::npos ? std::string_view::npos : second - first - 1);
    return out;
}

}  // namespace lumo
