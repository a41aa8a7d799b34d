#pragma once
// Numbers as text in one fixed culture (invariant: "." as the decimal point, "-" as the minus sign).
#include <cstdint>
#include <string>
#include <string_view>

namespace lumo {

// The default text of a double: the shortest digits that read back to the same value, in fixed
// notation unless the exponent is 15 or more or below -4 ("1E+15", "1.5E-05"); "NaN",
// "Infinity", "-Infinity".
std::string DoubleToString(double value);
// The digits of `digits` (optionally preceded by "-") grouped by three from the right, joined by
// `separator`: ("-1234567", " ") gives "-1 234 567". The sign is never grouped.
std::string GroupThousands(std::string_view digits, std::string_view separator);
// `value` rounded to a whole number, half away from zero after taking its first 15 significant
// digits (the custom pattern "#,0"), grouped by three with `separator`; a result of zero has no sign.
std::string FormatGroupedWhole(double value, std::string_view separator);
// A whole number grouped by three with `separator` (the standard pattern "N0").
std::string FormatGroupedInteger(std::int64_t value, std::string_view separator);

}  // namespace lumo
