/*
 * Turns numbers into text, either in the shortest form that reads back as the same double or as
 * whole numbers with their thousands separated. Both double formatters reduce the magnitude to
 * significant digits and a decimal exponent, then place point, zeros and sign by string work, so
 * no further floating-point arithmetic disturbs the digits. NaN, infinities and zero are answered
 * before that step, which needs a finite, non-zero magnitude.
 */
#include "framework/utils/internal/NumberText.h"

#include <fmt/format.h>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace lumo {

namespace {
// The significant digits and decimal exponent of a finite, non-zero |value| (value = d.ddd x 10^exp).
struct Digits {
    std::string Text;
    int Exponent = 0;
};

Digits Scientific(const char* begin, const char* end) {
    Digits d;
    const char* e = begin;
    while (e != end && *e != 'e') ++e;
    for (const char* p = begin; p != e; ++p)
        if (*p >= '0' && *p <= '9') d.Text += *p;
    if (e != end) {
        const char* p = e + 1;
        bool negative = p != end && *p == '-';
        // from_chars accepts no leading plus sign, so the sign is skipped by hand and applied
        // afterwards.
        if (p != end && (*p == '-' || *p == '+')) ++p;
        int exponent = 0;
        std::from_chars(p, end, exponent);
        d.Exponent = negative ? -exponent : exponent;
    }
    while (d.Text.size() > 1 && d.Text.back() == '0') d.Text.pop_back();
    return d;
}

Digits Scientific(const std::string& text) { return Scientific(text.data(), text.data() + text.size()); }

// The shortest digits that read back as the finite, non-zero `magnitude`. fmt writes them either
// as "123.45" or as "1.5e-07", whichever is shorter.
Digits Shortest(double magnitude) {
    std::string text = fmt::format("{}", magnitude);
    int exponent = 0;
    if (auto e = text.find('e'); e != std::string::npos) {
        exponent = std::atoi(text.c_str() + e + 1);
        text.resize(e);
    }
    auto point = text.find('.');
    const int whole = static_cast<int>(point == std::string::npos ? text.size() : point);
    if (point != std::string::npos) text.erase(point, 1);
    const auto first = text.find_first_not_of('0');
    Digits d;
    d.Text = text.substr(first);
    // The exponent is counted from the first non-zero digit: 0.00123 leaves 000123 with whole 1
    // and first 3, giving 0 + 1 - 1 - 3 = -3.
    d.Exponent = exponent + whole - 1 - static_cast<int>(first);
    while (d.Text.size() > 1 && d.Text.back() == '0') d.Text.pop_back();
    return d;
}
}  // namespace

std::string DoubleToString(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    std::string sign = std::signbit(value) ? "-" : "";
    // Zero must leave here, as Shortest would find no non-zero digit and substr would throw;
    // negative zero keeps its sign and gives -0.
    if (value == 0) return sign + "0";
    Digits d = Shortest(std::fabs(value));
    const int n = static_cast<int>(d.Text.size());
    // Plain notation covers exponents -4 to 14: 0.0001 stays as it is, 0.00001 becomes 1E-05 and
    // 10^15 becomes 1E+15.
    if (d.Exponent >= 15 || d.Exponent < -4) {
        std::string text = sign + d.Text.substr(0, 1);
        if (n > 1) text += "." + d.Text.substr(1);
        char exponent[16];
        std::snprintf(exponent, sizeof exponent, "E%c%02d", d.Exponent < 0 ? '-' : '+', std::abs(d.Exponent));
        return text + exponent;
    }
    if (d.Exponent < 0) return sign + "0." + std::string(static_cast<std::size_t>(-d.Exponent - 1), '0') + d.Text;
    const int whole = d.Exponent + 1;
    if (n <= whole) return sign + d.Text + std::string(static_cast<std::size_t>(whole - n), '0');
    return sign + d.Text.substr(0, static_cast<std::size_t>(whole)) + "." +
           d.Text.substr(static_cast<std::size_t>(whole));
}

std::string GroupThousands(std::string_view digits, std::string_view separator) {
    std::string result;
    if (!digits.empty() && digits.front() == '-') {
        result += '-';
        digits.remove_prefix(1);
    }
    result.reserve(result.size() + digits.size() + digits.size() / 3 * separator.size());
    // The first group takes the one or two digits left over, or three when the length divides
    // evenly: 1234567 splits into 1, 234 and 567.
    std::size_t first = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
    result.append(digits.substr(0, first));
    for (std::size_t i = first; i < digits.size(); i += 3) {
        result.append(separator);
        result.append(digits.substr(i, 3));
    }
    return result;
}

std::string FormatGroupedWhole(double value, std::string_view separator) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (value == 0) return "0";
    // The first 15 significant digits, correctly rounded, as the pattern takes them.
    Digits digits = Scientific(fmt::format("{:.14e}", std::fabs(value)));
    std::string mantissa = digits.Text;
    int exponent = digits.Exponent;

    std::string whole;
    const int wholeDigits = exponent + 1;
    if (wholeDigits <= 0) {
        // 0.5 has exponent -1, so wholeDigits is 0 and the first digit decides between 0 and 1;
        // anything with a lower exponent gives 0.
        whole = wholeDigits == 0 && mantissa[0] >= '5' ? "1" : "0";
    } else if (wholeDigits >= static_cast<int>(mantissa.size())) {
        whole = mantissa + std::string(static_cast<std::size_t>(wholeDigits) - mantissa.size(), '0');
    } else {
        whole = mantissa.substr(0, static_cast<std::size_t>(wholeDigits));
        // Halves round away from zero, on the digit text: 1234.5 is held as 12345, so its 5 turns
        // 1234 into 1235.
        if (mantissa[static_cast<std::size_t>(wholeDigits)] >= '5') {
            int i = static_cast<int>(whole.size()) - 1;
            while (i >= 0 && whole[static_cast<std::size_t>(i)] == '9') whole[static_cast<std::size_t>(i--)] = '0';
            // The carry ran through nines only: 999.5 leaves 000 here and needs a new leading 1.
            if (i < 0)
                whole.insert(whole.begin(), '1');
            else
                ++whole[static_cast<std::size_t>(i)];
        }
    }
    // Returning before the sign is added makes -0.4 give 0, not -0.
    if (whole == "0") return whole;
    return GroupThousands(value < 0 ? "-" + whole : whole, separator);
}

std::string FormatGroupedInteger(std::int64_t value, std::string_view separator) {
    // The longest 64-bit value takes 20 characters, sign included, so to_chars cannot run out of
    // room.
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)ec;
    return GroupThousands(std::string_view(buffer, static_cast<std::size_t>(end - buffer)), separator);
}

}  // namespace lumo
