#pragma once
// Number texts: the display patterns, printf-style formats and the conversions. All texts are
// CP932 bytes; the digits, signs and separators are ASCII, so they are the same in UTF-8.
#include <cstdint>
#include <string>
#include <string_view>

// Formats by a pattern "0", "0.0", "0.00", "0.000" (that many decimals) or "0," (no decimals,
// thousands separators). The value is first taken with 15 significant digits, then rounded to
// the pattern's decimals with halves away from zero. A negative result carries "-"; a value
// that rounds to zero is written without a sign. NaN and infinity are never formatted (the
// callers refuse them first); they give "0".
std::string FormatFloat(std::string_view pattern, double value);

// printf into a std::string (C's snprintf). Arguments must match the format as in C.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Whole number: blanks, an optional sign, decimal digits, nothing after them; within 32 bits.
// Anything else throws EConvertError "'%s' は数値ではありません".
int32_t StrToInt(std::string_view text);
bool TryStrToInt(std::string_view text, int32_t& value);
int32_t StrToIntDef(std::string_view text, int32_t fallback);

// Decimal number: blanks, an optional sign, digits with an optional "." and fraction (at least
// one digit in all), an optional exponent; nothing after it; finite. Anything else throws
// EConvertError "'%s' は浮動小数点数ではありません".
double StrToFloat(std::string_view text);
bool TryStrToFloat(std::string_view text, double& value);

// The "leading number" readers of the input boxes: blanks skipped, an optional sign, then the
// longest number that follows; 0 when there are no digits. ("99.9" gives 99 as a whole number.)
int32_t LeadingInt(std::string_view text);
double LeadingFloat(std::string_view text);

// Truncation toward zero of a finite double into 32 bits (saturating outside the range).
int32_t TruncToInt(double value);

// trunc(value × factor) with the product taken exactly (the stored double times a whole
// number in extended precision), as the per-mille rates and the bonus percentage need.
int64_t TruncProductExact(double value, int64_t factor);
