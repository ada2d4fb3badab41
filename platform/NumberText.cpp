/*
 * Turns numbers into display text and text into numbers. The parsers first measure how far a
 * number reaches and then convert it: the strict ones demand that it end the text, the Leading
 * ones ignore what follows. FormatFloat rounds decimal digits held as text, not the double:
 * FifteenDigits splits the value, KeptDigits rounds it, and sign, grouping and point are added
 * last. No state is kept between calls.
 */
#include "platform/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>

#include "platform/ConvertError.h"
#include "platform/Cp932.h"

namespace
{

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}
// A plain range test, so the bytes of CP932 characters, negative where char is signed, are simply
// not digits.
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

size_t SkipBlanks(std::string_view text, size_t pos)
{
    while (pos < text.size() && IsBlank(text[pos]))
        ++pos;
    return pos;
}

size_t SkipDigits(std::string_view text, size_t pos)
{
    while (pos < text.size() && IsDigit(text[pos]))
        ++pos;
    return pos;
}

// Length of the decimal number starting at pos (sign, digits, fraction, exponent), or 0.
size_t ScanDecimal(std::string_view text, size_t pos)
{
    size_t start = pos;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        ++pos;
    size_t intEnd = SkipDigits(text, pos);
    size_t end = intEnd;
    // Digits on both sides of the point count together: "5." and ".5" are numbers, "." and "+" are
    // not.
    size_t digits = intEnd - pos;
    if (end < text.size() && text[end] == '.') {
        size_t fracEnd = SkipDigits(text, end + 1);
        digits += fracEnd - (end + 1);
        end = fracEnd;
    }
    if (digits == 0)
        return 0;
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        size_t e = end + 1;
        if (e < text.size() && (text[e] == '+' || text[e] == '-'))
            ++e;
        size_t expEnd = SkipDigits(text, e);
        // An exponent belongs to the number only if it has a digit. "12e+" measures 2, so
        // LeadingFloat gives 12 while TryStrToFloat refuses the text.
        if (expEnd > e)
            end = expEnd;
    }
    return end - start;
}

// from_chars takes no "+" and no leading "." without digit before it in some versions;
// normalise the scanned number into a plain buffer first.
bool ParseDecimal(std::string_view number, double& value)
{
    // "+.5" becomes "0.5" and "-.5" becomes "-0.5"; the added zero is why one more byte is
    // reserved.
    std::string buffer;
    buffer.reserve(number.size() + 1);
    size_t pos = 0;
    if (pos < number.size() && (number[pos] == '+' || number[pos] == '-')) {
        if (number[pos] == '-')
            buffer.push_back('-');
        ++pos;
    }
    if (pos < number.size() && number[pos] == '.')
        buffer.push_back('0');
    buffer.append(number.substr(pos));
    const char* first = buffer.data();
    const char* last = buffer.data() + buffer.size();
    auto [ptr, ec] = std::from_chars(first, last, value);
    // A number beyond the range of double, such as "1e999", fails here with an error code.
    return ec == std::errc() && ptr == last && std::isfinite(value);
}

std::string Quoted(std::string_view text, const char* suffix)
{
    // The opening quote is added here; the closing one comes with the suffix.
    return "'" + std::string(text) + Sj(suffix);
}

// The places a pattern asks for after its point ("0.0#": 2).
int DecimalsOf(std::string_view pattern)
{
    size_t dot = pattern.find('.');
    int decimals = 0;
    if (dot != std::string_view::npos)
        for (size_t i = dot + 1; i < pattern.size() && (pattern[i] == '0' || pattern[i] == '#');
             ++i)
            ++decimals;
    return decimals;
}

// A value written with 15 significant digits: d0 d1 ... d14 mean d0.d1...d14 × 10^Exponent.
struct SignificantDigits {
    bool Negative = false;
    std::string Digits;
    int Exponent = 0;
};

// 1234.5 gives Digits "123450000000000" and Exponent 3. Taking 15 digits first removes the binary
// error: 1.005 is stored slightly below that, yet its digits read 1005 and zeros, so two decimals
// give 1.01.
SignificantDigits FifteenDigits(double value)
{
    char sci[32];
    // 14 places after the point and the digit before it make 15. The longest result, with a sign
    // and a three-digit exponent, is 22 characters.
    auto result = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific, 14);
    std::string_view s(sci, static_cast<size_t>(result.ptr - sci));
    SignificantDigits out;
    out.Negative = s[0] == '-';
    if (out.Negative)
        s.remove_prefix(1);
    out.Digits.push_back(s[0]);
    size_t e = s.find('e');
    out.Digits.append(s.substr(2, e - 2));
    // atoi accepts the "+" that to_chars writes before the exponent; from_chars would not.
    out.Exponent = std::atoi(std::string(s.substr(e + 1)).c_str());
    return out;
}

// The digits down to 10^-decimals, rounded half up: the value × 10^decimals as a whole number.
std::string KeptDigits(const SignificantDigits& value, int decimals)
{
    const std::string& digits = value.Digits;
    // The count of digits that survive: 1234.5 without decimals keeps 3 + 1 + 0 = 4.
    int kept = value.Exponent + 1 + decimals;
    // At 0 the first digit lies just below the last place and decides alone: 0.06 to one decimal
    // has Exponent -2, keeps 0 digits and rounds up to "1", that is 0.1. Below 0 the value is
    // under a tenth of that place and gives "0".
    if (kept <= 0)
        return (kept == 0 && digits[0] >= '5') ? "1" : "0";
    // More places than digits are filled with zeros: 1e20 without decimals keeps 21, so six zeros
    // follow the 15 digits.
    if (kept >= static_cast<int>(digits.size()))
        return digits + std::string(static_cast<size_t>(kept) - digits.size(), '0');
    std::string keptDigits = digits.substr(0, static_cast<size_t>(kept));
    if (digits[static_cast<size_t>(kept)] >= '5') {
        // The carry runs left through the nines: 9.96 to one decimal keeps "99", turns it into
        // "00" and puts a "1" in front, giving "100", that is 10.0.
        int i = kept - 1;
        while (i >= 0 && keptDigits[static_cast<size_t>(i)] == '9')
            keptDigits[static_cast<size_t>(i--)] = '0';
        if (i < 0)
            keptDigits.insert(keptDigits.begin(), '1');
        else
            ++keptDigits[static_cast<size_t>(i)];
    }
    return keptDigits;
}

// A whole number's digits with a comma between each group of three.
void AppendGrouped(const std::string& intPart, std::string& out)
{
    for (size_t i = 0; i < intPart.size(); ++i) {
        // A comma goes where a multiple of three digits remains: in "1234567" before the 2 and the
        // 5.
        if (i > 0 && (intPart.size() - i) % 3 == 0)
            out.push_back(',');
        out.push_back(intPart[i]);
    }
}

} // namespace

std::string FormatFloat(std::string_view pattern, double value)
{
    const int decimals = DecimalsOf(pattern);
    bool thousands = pattern.find(',') != std::string_view::npos;
    // to_chars would write "inf" or "nan", which FifteenDigits could not take apart.
    if (!std::isfinite(value))
        value = 0;
    const SignificantDigits significant = FifteenDigits(value);
    std::string keptDigits = KeptDigits(significant, decimals);
    // At least one digit has to stand before the point: 0.05 with two decimals keeps "5", padded
    // to "005", which splits into "0" and "05".
    if (static_cast<int>(keptDigits.size()) <= decimals)
        keptDigits.insert(0, static_cast<size_t>(decimals + 1) - keptDigits.size(), '0');
    size_t intLength = keptDigits.size() - static_cast<size_t>(decimals);
    std::string intPart = keptDigits.substr(0, intLength);
    size_t lead = intPart.find_first_not_of('0');
    intPart = lead == std::string::npos ? "0" : intPart.substr(lead);
    std::string fracPart = keptDigits.substr(intLength);

    bool zero = intPart == "0" && fracPart.find_first_not_of('0') == std::string::npos;
    std::string out;
    if (significant.Negative && !zero)
        out.push_back('-');
    if (thousands)
        AppendGrouped(intPart, out);
    else
        out += intPart;
    if (decimals > 0) {
        out.push_back('.');
        out += fracPart;
    }
    return out;
}

std::string Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // The measuring call uses up its argument list, so it gets a copy and the second call the
    // original.
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string out;
    if (n > 0) {
        // One byte more for the NUL that vsnprintf writes; the second resize cuts it off. An error
        // or an empty result leaves `out` empty.
        out.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), format, args);
        out.resize(static_cast<size_t>(n));
    }
    va_end(args);
    return out;
}

bool TryStrToInt(std::string_view text, int32_t& value)
{
    size_t pos = SkipBlanks(text, 0);
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        negative = text[pos++] == '-';
    size_t end = SkipDigits(text, pos);
    if (end == pos || end != text.size())
        return false;
    int64_t v = 0;
    for (size_t i = pos; i < end; ++i) {
        v = v * 10 + (text[i] - '0');
        // One past the maximum is let through because "-2147483648" needs it; the final range
        // check refuses it without the minus. Stopping here also keeps a long run of digits from
        // overflowing `v`.
        if (v > int64_t(std::numeric_limits<int32_t>::max()) + 1)
            return false;
    }
    if (negative)
        v = -v;
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        return false;
    value = static_cast<int32_t>(v);
    return true;
}

int32_t StrToInt(std::string_view text)
{
    int32_t value;
    if (!TryStrToInt(text, value))
        throw EConvertError(Quoted(text, "' は数値ではありません"));
    return value;
}

int32_t StrToIntDef(std::string_view text, int32_t fallback)
{
    int32_t value;
    return TryStrToInt(text, value) ? value : fallback;
}

bool TryStrToFloat(std::string_view text, double& value)
{
    size_t pos = SkipBlanks(text, 0);
    size_t length = ScanDecimal(text, pos);
    // Trailing blanks are refused too: "1.5 " measures 3 of 4 characters.
    if (length == 0 || pos + length != text.size())
        return false;
    return ParseDecimal(text.substr(pos, length), value);
}

double StrToFloat(std::string_view text)
{
    double value;
    if (!TryStrToFloat(text, value))
        throw EConvertError(Quoted(text, "' は浮動小数点数ではありません"));
    return value;
}

int32_t LeadingInt(std::string_view text)
{
    size_t pos = SkipBlanks(text, 0);
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        negative = text[pos++] == '-';
    size_t end = SkipDigits(text, pos);
    int64_t v = 0;
    for (size_t i = pos; i < end; ++i) {
        v = v * 10 + (text[i] - '0');
        // Clamped before the sign is applied, so a long negative number gives -2147483647.
        if (v > std::numeric_limits<int32_t>::max()) {
            v = std::numeric_limits<int32_t>::max();
            break;
        }
    }
    return static_cast<int32_t>(negative ? -v : v);
}

double LeadingFloat(std::string_view text)
{
    size_t pos = SkipBlanks(text, 0);
    size_t length = ScanDecimal(text, pos);
    double value = 0;
    // A number too large for a double gives 0 here, not a limit as in LeadingInt.
    if (length == 0 || !ParseDecimal(text.substr(pos, length), value))
        return 0;
    return value;
}

int32_t TruncToInt(double value)
{
    // NaN is the one value that differs from itself; converting it to an integer would be
    // undefined.
    if (!(value == value))
        return 0;
    double t = std::trunc(value);
    // The limits are tested before the cast, which is undefined outside the range.
    if (t >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (t <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(t);
}

int64_t TruncProductExact(double value, int64_t factor)
{
    // A double has 53 significant bits and the factors are at most a few thousand, so the
    // product fits the 64-bit significand of long double exactly.
    long double product = static_cast<long double>(value) * static_cast<long double>(factor);
    // 0.7 is stored slightly below 0.7, so times 10 it gives 6; a product rounded to double would
    // be 7. The product has to fit 64 bits, or the cast is undefined.
    return static_cast<int64_t>(truncl(product));
}
