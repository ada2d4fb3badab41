#include "platform/ShownText.h"

#include <cstdint>
#include <cstdio>

#include "platform/Cp932.h"

namespace
{

void PutByteEscape(std::string& out, unsigned char byte)
{
    switch (byte) {
    case '\n':
        out += "\\n";
        return;
    case '\r':
        out += "\\r";
        return;
    case '\t':
        out += "\\t";
        return;
    }
    char text[5];
    std::snprintf(text, sizeof text, "\\x%02x", byte);
    out += text;
}

// The length of the well-formed UTF-8 character at text[pos] and its code point; 0 when the
// bytes there start none (a stray trail byte, a cut sequence, an overlong form, a surrogate).
size_t Utf8Char(std::string_view text, size_t pos, uint32_t& code)
{
    const auto byte = [&text](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(pos);
    size_t length = 0;
    uint32_t least = 0;
    if (first < 0x80) {
        code = first;
        return 1;
    } else if (first >= 0xc2 && first <= 0xdf) {
        length = 2, code = first & 0x1fu, least = 0x80;
    } else if (first >= 0xe0 && first <= 0xef) {
        length = 3, code = first & 0x0fu, least = 0x800;
    } else if (first >= 0xf0 && first <= 0xf4) {
        length = 4, code = first & 0x07u, least = 0x10000;
    } else {
        return 0;
    }
    if (text.size() - pos < length)
        return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(pos + i) & 0xc0) != 0x80)
            return 0;
        code = (code << 6) | (byte(pos + i) & 0x3fu);
    }
    if (code < least || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
        return 0;
    return length;
}

// Code points that move text about on a terminal or in a box without being C0 controls.
bool HiddenCodePoint(uint32_t code)
{
    return (code >= 0x80 && code <= 0x9f) || code == 0x2028 || code == 0x2029 || code == 0x200e ||
           code == 0x200f || (code >= 0x202a && code <= 0x202e) ||
           (code >= 0x2066 && code <= 0x2069);
}

} // namespace

std::string ShownText(std::string_view text, TextCode code, size_t most)
{
    std::string out;
    size_t shown = 0;
    size_t pos = 0;
    while (pos < text.size() && shown < most) {
        const unsigned char byte = static_cast<unsigned char>(text[pos]);
        if (byte < 0x20 || byte == 0x7f) {
            PutByteEscape(out, byte);
            ++pos;
        } else if (code == TextCode::Cp932) {
            // No trail byte of CP932 is a control character, so a byte scan finds them all.
            const size_t length = Cp932CharLength(text, pos);
            out.append(text, pos, length);
            pos += length;
        } else {
            uint32_t point = 0;
            const size_t length = Utf8Char(text, pos, point);
            if (length == 0) {
                PutByteEscape(out, byte);
                ++pos;
            } else if (HiddenCodePoint(point)) {
                char escape[9];
                std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(point));
                out += escape;
                pos += length;
            } else {
                out.append(text, pos, length);
                pos += length;
            }
        }
        ++shown;
    }
    if (pos == text.size())
        return out;
    // The characters left, counted as the loop would have shown them.
    size_t left = 0;
    while (pos < text.size()) {
        uint32_t point = 0;
        size_t length =
            code == TextCode::Cp932 ? Cp932CharLength(text, pos) : Utf8Char(text, pos, point);
        pos += length == 0 ? 1 : length;
        ++left;
    }
    const std::string cut = "…（ほか" + std::to_string(left) + "文字）";
    out += code == TextCode::Cp932 ? Utf8ToCp932(cut) : cut;
    return out;
}
