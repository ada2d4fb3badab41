/*
 * Turns number text typed in UTF-8 into plain ASCII text or values. The text is first mapped from
 * full-width forms and trimmed, then loses its thousands separators, and only then reaches the
 * plain-number parsers. Odds are split at the slash before that, so the part behind it goes
 * through the same steps. The Try readers report failure by returning false, and the Read ones
 * wrap them and throw. Calls share no state.
 */
#include "platform/TypedNumber.h"

#include "platform/ConvertError.h"
#include "platform/Cp932.h"
#include "platform/NumberText.h"

namespace
{

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The full-width block U+FF01..U+FF5E mirrors ASCII 0x21..0x7E; the ideographic space is a
// blank and U+2212 the minus sign some input methods give. Every other byte is kept.
std::string MapWidth(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto b0 = static_cast<unsigned char>(utf8[i]);
        if (i + 2 < utf8.size()) {
            const auto b1 = static_cast<unsigned char>(utf8[i + 1]);
            const auto b2 = static_cast<unsigned char>(utf8[i + 2]);
            // U+FF11 arrives as EF BC 91, which gives 0xFF11 here; less 0xFEE0 that is 0x31, the
            // ASCII '1'. The value means something only when threeBytes holds, so both tests below
            // ask for it.
            const unsigned code = ((b0 & 0x0Fu) << 12) | ((b1 & 0x3Fu) << 6) | (b2 & 0x3Fu);
            const bool threeBytes =
                (b0 & 0xF0u) == 0xE0u && (b1 & 0xC0u) == 0x80u && (b2 & 0xC0u) == 0x80u;
            if (threeBytes && code >= 0xFF01u && code <= 0xFF5Eu) {
                out.push_back(static_cast<char>(code - 0xFEE0u));
                i += 2;
                continue;
            }
            if (threeBytes && (code == 0x3000u || code == 0x2212u)) {
                out.push_back(code == 0x3000u ? ' ' : '-');
                i += 2;
                continue;
            }
        }
        out.push_back(static_cast<char>(b0));
    }
    return out;
}

// Mapped and trimmed: blanks and line ends around the number are no part of it.
std::string MappedTrimmed(std::string_view utf8)
{
    // Mapping comes first so that an ideographic space has already become an ASCII blank when the
    // ends are trimmed.
    return std::string(TrimBlanks(MapWidth(utf8)));
}

// Takes the thousands separators out of the leading number of a mapped text: one to three
// digits, then groups of a comma and three digits, then no further digit or comma.
bool DropSeparators(std::string& text)
{
    // On false the text may already have lost a comma ("1,234,5" is left as "1234,5"), so the
    // caller has to discard it.
    size_t pos = 0;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        ++pos;
    const size_t first = pos;
    while (pos < text.size() && IsDigit(text[pos]))
        ++pos;
    // Without leading digits or a comma right after them there is nothing to take out; the parser
    // judges the text as it is.
    if (pos == text.size() || text[pos] != ',' || pos == first)
        return true;
    if (pos - first > 3)
        return false;
    // After the erase pos stands on the group's first digit, so adding 3 steps past the group:
    // "1,234,567" becomes "1234,567" with pos 4 on the next comma.
    while (pos < text.size() && text[pos] == ',') {
        for (size_t k = 1; k <= 3; ++k)
            if (pos + k >= text.size() || !IsDigit(text[pos + k]))
                return false;
        text.erase(pos, 1);
        pos += 3;
    }
    // "1,2345" is refused here: a fourth digit follows the group.
    return pos == text.size() || !IsDigit(text[pos]);
}

std::string Quoted(std::string_view utf8, const char* suffix)
{
    // The suffix brings the closing quote.
    return "'" + Utf8ToCp932Lossy(utf8) + Sj(suffix);
}

} // namespace

std::optional<std::string> PlainTypedNumber(std::string_view utf8)
{
    std::string text = MappedTrimmed(utf8);
    if (!DropSeparators(text))
        return std::nullopt;
    return text;
}

bool TryReadTypedInt(std::string_view utf8, int32_t& value)
{
    const std::optional<std::string> plain = PlainTypedNumber(utf8);
    return plain && TryStrToInt(*plain, value);
}

bool TryReadTypedFloat(std::string_view utf8, double& value)
{
    const std::optional<std::string> plain = PlainTypedNumber(utf8);
    return plain && TryStrToFloat(*plain, value);
}

bool TryReadTypedOdds(std::string_view utf8, double& value)
{
    const std::string text = MappedTrimmed(utf8);
    const size_t slash = text.find('/');
    if (slash == std::string::npos)
        return TryReadTypedFloat(text, value);
    // The split has to come before the separators are dropped, because DropSeparators stops at the
    // first character after the leading digits and would leave the comma of "1/1,000" in place.
    if (TrimBlanks(std::string_view(text).substr(0, slash)) != "1")
        return false;
    return TryReadTypedFloat(std::string_view(text).substr(slash + 1), value);
}

int32_t ReadTypedInt(std::string_view utf8)
{
    int32_t value = 0;
    if (!TryReadTypedInt(utf8, value))
        throw EConvertError(Quoted(utf8, "' は数値ではありません"));
    return value;
}

double ReadTypedFloat(std::string_view utf8)
{
    double value = 0;
    if (!TryReadTypedFloat(utf8, value))
        throw EConvertError(Quoted(utf8, "' は浮動小数点数ではありません"));
    return value;
}

double ReadTypedOdds(std::string_view utf8)
{
    double value = 0;
    if (!TryReadTypedOdds(utf8, value))
        throw EConvertError(Quoted(utf8, "' は浮動小数点数ではありません"));
    return value;
}

int32_t TypedLeadingInt(std::string_view utf8)
{
    const std::optional<std::string> plain = PlainTypedNumber(utf8);
    // With misplaced separators the commas stay in, so "1,5" reaches LeadingInt unchanged instead
    // of being refused.
    return LeadingInt(plain ? *plain : MappedTrimmed(utf8));
}

double TypedLeadingFloat(std::string_view utf8)
{
    const std::optional<std::string> plain = PlainTypedNumber(utf8);
    return LeadingFloat(plain ? *plain : MappedTrimmed(utf8));
}
