/*
 * Converts, compares and searches CP932 text by walking it from its first byte, because a byte's
 * role as lead or trail depends on what comes before it. ForEachCode does that walk for most
 * functions, and the codes it yields index tables built from ICU on first use and read-only
 * afterwards, so threads share them. The way from UTF-8 runs through a converter kept per thread
 * instead. Sort keys decode to UTF-16, fold the case and then collate, with a collator per thread
 * as well. The cache behind Sj is shared by the threads under a mutex.
 */
#include "platform/Cp932.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include <unicode/ucnv.h>
#include <unicode/ucol.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include "platform/ConvertError.h"

namespace
{

// ICU's name for Windows code page 932.
constexpr const char* ConverterName = "windows-932";

// A CP932 code: a single byte, or lead << 8 | trail.
bool IsLeadByte(unsigned char c)
{
    // The gap from 0xA0 to 0xDF holds the half-width katakana, which are single bytes; taking them
    // for lead bytes would swallow the character after them.
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

// Converters keep state, so each thread has its own; they stop at any unmappable character.
UConverter* ThreadConverter()
{
    // Opened at the thread's first call and closed when the thread ends. If opening throws,
    // nothing is kept and the next call tries again.
    thread_local ConverterPtr converter = [] {
        UErrorCode status = U_ZERO_ERROR;
        UConverter* c = ucnv_open(ConverterName, &status);
        if (U_FAILURE(status) || c == nullptr)
            throw std::runtime_error("CP932 converter unavailable");
        ucnv_setFromUCallBack(c, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
        ucnv_setToUCallBack(c, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
        return ConverterPtr(c);
    }();
    // A conversion that stopped at a bad character can leave state behind; the reset keeps it out
    // of the next one. The pointer is the same for every call on a thread, so finish one
    // conversion before asking again.
    ucnv_reset(converter.get());
    return converter.get();
}

// The decode table of every CP932 code, and the upper-case table, built once from ICU.
struct Tables {
    std::array<char16_t, 65536> Decode{};
    // Needed beside Decode, where 0 stands both for the real code 0 and for a code without a
    // character.
    std::array<bool, 65536> Mapped{};
    std::array<uint16_t, 65536> Upper{}; // 0: no upper case that CP932 can hold
};

// Decodes one code by giving its one or two bytes to the converter: 0x8160 goes in as 0x81 0x60
// and comes out as U+FF5E. False leaves `out` untouched.
bool DecodeCode(uint16_t code, char16_t& out)
{
    char bytes[2];
    int32_t length = 0;
    if (code < 0x100) {
        bytes[length++] = static_cast<char>(code);
    } else {
        bytes[length++] = static_cast<char>(code >> 8);
        bytes[length++] = static_cast<char>(code & 0xFF);
    }
    UChar buffer[4];
    UErrorCode status = U_ZERO_ERROR;
    int32_t n = ucnv_toUChars(ThreadConverter(), buffer, 4, bytes, length, &status);
    // Decode has one UTF-16 unit per code, so a result of any other length counts as unmapped.
    if (U_FAILURE(status) || n != 1)
        return false;
    out = buffer[0];
    return true;
}

// Encodes one character, given as one or two UTF-16 units. `out` is replaced on success and left
// alone on failure; an empty result counts as failure.
bool EncodeChar(const char16_t* text, int32_t length, std::string& out)
{
    char buffer[16];
    UErrorCode status = U_ZERO_ERROR;
    int32_t n = ucnv_fromUChars(ThreadConverter(), buffer, sizeof buffer,
                                reinterpret_cast<const UChar*>(text), length, &status);
    if (U_FAILURE(status) || n <= 0)
        return false;
    out.assign(buffer, static_cast<size_t>(n));
    return true;
}

const Tables& GetTables()
{
    // The language runs this initialiser once even when several threads arrive together; the
    // others wait. The tables take some 320 KB, so they live on the heap rather than on a stack.
    static const std::unique_ptr<Tables> tables = [] {
        auto t = std::make_unique<Tables>();
        for (uint32_t code = 0; code < 65536; ++code) {
            bool single = code < 0x100;
            // A lead byte alone is half a character. Left unmapped, it is how the readers
            // recognise a text cut in the middle of one.
            if (single && IsLeadByte(static_cast<unsigned char>(code)))
                continue;
            if (!single && !IsLeadByte(static_cast<unsigned char>(code >> 8)))
                continue;
            char16_t c;
            if (!DecodeCode(static_cast<uint16_t>(code), c))
                continue;
            t->Decode[code] = c;
            t->Mapped[code] = true;
            UChar upper[8];
            UErrorCode status = U_ZERO_ERROR;
            UChar source = c;
            // Full-width letters have upper case too: 0x8281 (ａ) becomes Ａ, which encodes to the
            // bytes 0x82 0x60 and is stored as Upper[0x8281] = 0x8260. A plain 0x61 stores 0x41.
            int32_t n = u_strToUpper(upper, 8, &source, 1, "ja", &status);
            if (U_FAILURE(status) || (n == 1 && upper[0] == c))
                continue;
            std::string encoded;
            if (!EncodeChar(reinterpret_cast<const char16_t*>(upper), n, encoded))
                continue;
            uint16_t upperCode =
                encoded.size() == 1
                    ? static_cast<unsigned char>(encoded[0])
                    : static_cast<uint16_t>(static_cast<unsigned char>(encoded[0]) << 8 |
                                            static_cast<unsigned char>(encoded[1]));
            if (encoded.size() <= 2 && upperCode != code)
                t->Upper[code] = upperCode;
        }
        return t;
    }();
    return *tables;
}

// Needs pos < text.size(), as text[pos] is read unchecked. A lead byte at the very end yields its
// own value, such as 0x81, which the tables hold as unmapped. Two-byte codes start at 0x8100, so
// they cannot be confused with single bytes.
uint16_t CodeAt(std::string_view text, size_t pos, size_t& length)
{
    length = Cp932CharLength(text, pos);
    auto b0 = static_cast<unsigned char>(text[pos]);
    if (length == 1)
        return b0;
    return static_cast<uint16_t>(b0 << 8 | static_cast<unsigned char>(text[pos + 1]));
}

// Calls visit(code, bytes) for every character of the text, in order.
template <class Visit> void ForEachCode(std::string_view text, Visit visit)
{
    // Advances by the length just read, which is at least 1, so the loop ends for malformed text
    // too.
    for (size_t pos = 0; pos < text.size();) {
        size_t length;
        uint16_t code = CodeAt(text, pos, length);
        visit(code, text.substr(pos, length));
        pos += length;
    }
}

std::u16string DecodeToUtf16(std::string_view cp932)
{
    const Tables& tables = GetTables();
    std::u16string out;
    out.reserve(cp932.size());
    ForEachCode(cp932, [&](uint16_t code, std::string_view) {
        if (tables.Mapped[code]) {
            out.push_back(tables.Decode[code]);
        } else {
            // An unmapped code decodes to a noncharacter and the code itself, so no two
            // different byte sequences ever decode alike (the line order relies on that).
            out.push_back(u'\uFFFF');
            // A lone 0x81 at the end therefore becomes the two units FFFF 0081. The result can be
            // longer than the reserved size, and the string then grows.
            out.push_back(static_cast<char16_t>(code));
        }
    });
    return out;
}

struct CollatorCloser {
    void operator()(UCollator* c) const { ucol_close(c); }
};

UCollator* ThreadCollator()
{
    // One collator per thread, opened at first use and reused, since opening one costs far more
    // than making a key.
    thread_local std::unique_ptr<UCollator, CollatorCloser> collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        UCollator* c = ucol_open("ja", &status);
        if (U_FAILURE(status) || c == nullptr)
            throw std::runtime_error("Japanese collator unavailable");
        ucol_setStrength(c, UCOL_TERTIARY);
        return std::unique_ptr<UCollator, CollatorCloser>(c);
    }();
    return collator.get();
}

// Japanese input methods on Linux type the JIS forms of a few characters whose CP932 codes
// Windows maps to other code points (the wave dash 〜 is 0x8160, which reads back as ～).
// Writing them as those codes keeps what the user typed instead of refusing it.
UChar32 WindowsFormOf(UChar32 c)
{
    switch (c) {
    case 0x301C:
        return 0xFF5E; // WAVE DASH -> FULLWIDTH TILDE (0x8160)
    case 0x2016:
        return 0x2225; // DOUBLE VERTICAL LINE -> PARALLEL TO (0x8161)
    case 0x2212:
        return 0xFF0D; // MINUS SIGN -> FULLWIDTH HYPHEN-MINUS (0x817C)
    case 0x2014:
        return 0x2015; // EM DASH -> HORIZONTAL BAR (0x815C)
    case 0x00A2:
        return 0xFFE0; // CENT SIGN -> FULLWIDTH CENT SIGN (0x8191)
    case 0x00A3:
        return 0xFFE1; // POUND SIGN -> FULLWIDTH POUND SIGN (0x8192)
    case 0x00AC:
        return 0xFFE2; // NOT SIGN -> FULLWIDTH NOT SIGN (0x81CA)
    default:
        return c;
    }
}

} // namespace

size_t Cp932CharLength(std::string_view text, size_t pos)
{
    // The trail byte is not examined: after a lead byte the next byte belongs to the character
    // whatever it is. In 0x83 0x5C (ソ) the 0x5C is no backslash, and in 0x81 0x2C the comma is
    // swallowed.
    if (pos + 1 < text.size() && IsLeadByte(static_cast<unsigned char>(text[pos])))
        return 2;
    return 1;
}

bool TryUtf8ToCp932(std::string_view utf8, std::string& out, std::string* badChar)
{
    out.clear();
    out.reserve(utf8.size());
    const auto* s = reinterpret_cast<const uint8_t*>(utf8.data());
    int32_t length = static_cast<int32_t>(utf8.size());
    for (int32_t i = 0; i < length;) {
        int32_t start = i;
        UChar32 c;
        // Moves i past the whole sequence and gives a negative c for malformed UTF-8, so `start`
        // to i marks the bytes of this character.
        U8_NEXT(s, i, length, c);
        if (c < 0) {
            // These bytes are U+FFFD in UTF-8; the malformed input itself could not be shown or
            // decoded by the caller.
            if (badChar)
                *badChar = "\xEF\xBF\xBD";
            return false;
        }
        // ASCII has the same bytes in both encodings, so it skips the converter.
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        c = WindowsFormOf(c);
        // A code point above U+FFFF takes a surrogate pair, hence space for two units.
        char16_t units[2];
        int32_t n = 0;
        UBool error = false;
        U16_APPEND(units, n, 2, c, error);
        std::string encoded;
        if (error || !EncodeChar(units, n, encoded)) {
            // Reports the character as it stood in the input, not the form WindowsFormOf turned it
            // into.
            if (badChar)
                badChar->assign(
                    utf8.substr(static_cast<size_t>(start), static_cast<size_t>(i - start)));
            return false;
        }
        out += encoded;
    }
    return true;
}

std::string Utf8ToCp932(std::string_view utf8)
{
    std::string out, bad;
    if (TryUtf8ToCp932(utf8, out, &bad)) {
        return out;
    }
    // The character itself cannot appear in a CP932 message: name it by its code point.
    UChar32 c = 0xFFFD;
    int32_t i = 0;
    // Turns the reported character back into its code point. An emoji in the text gives "U+1F600":
    // %04X pads short values to four digits and does not cut longer ones.
    U8_NEXT(reinterpret_cast<const uint8_t*>(bad.data()), i, static_cast<int32_t>(bad.size()), c);
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c < 0 ? 0xFFFD : c));
    throw EConvertError(Sj("「") + code + Sj("」はShift-JISで表せない文字です"));
}

std::string Utf8ToCp932Lossy(std::string_view utf8)
{
    std::string out;
    const auto* s = reinterpret_cast<const uint8_t*>(utf8.data());
    int32_t length = static_cast<int32_t>(utf8.size());
    for (int32_t i = 0; i < length;) {
        int32_t start = i;
        UChar32 c;
        U8_NEXT(s, i, length, c);
        std::string piece;
        // Converts one character at a time, so a bad one costs a single "?" and its neighbours
        // survive: "a", an emoji and "b" give "a?b". A malformed sequence becomes "?" without
        // being tried.
        if (c >= 0 &&
            TryUtf8ToCp932(utf8.substr(static_cast<size_t>(start), static_cast<size_t>(i - start)),
                           piece))
            out += piece;
        else
            out.push_back('?');
    }
    return out;
}

std::string Cp932ToUtf8(std::string_view cp932)
{
    const Tables& tables = GetTables();
    std::string out;
    // A two-byte character usually becomes three bytes in UTF-8. Half-width katakana grow from one
    // byte to three, and the string then reallocates.
    out.reserve(cp932.size() * 3 / 2);
    ForEachCode(cp932, [&](uint16_t code, std::string_view) {
        if (code < 0x80) {
            out.push_back(static_cast<char>(code));
            return;
        }
        // An unmapped two-byte code gives one U+FFFD for both its bytes, and so does a lead byte
        // left alone at the end.
        UChar32 cp = tables.Mapped[code] ? tables.Decode[code] : 0xFFFD;
        char buffer[4];
        int32_t n = 0;
        UBool error = false;
        U8_APPEND(reinterpret_cast<uint8_t*>(buffer), n, 4, cp, error);
        (void)error; // four bytes always hold one code point
        out.append(buffer, static_cast<size_t>(n));
    });
    return out;
}

const std::string& Sj(const char* utf8Literal)
{
    // Guards the cache, which any thread may extend. The returned reference outlives the lock
    // because entries are not erased and unordered_map keeps its elements in place when it grows.
    static std::mutex mutex;
    static std::unordered_map<std::string, std::string> cache;
    std::lock_guard lock(mutex);
    // Keyed by the literal's text, not its address, so equal literals in different places share
    // one entry and are converted once.
    auto [it, inserted] = cache.try_emplace(utf8Literal);
    if (inserted)
        it->second = Utf8ToCp932(utf8Literal);
    return it->second;
}

const std::string& Sj(const char8_t* utf8Literal)
{
    // Same bytes under another character type, so both overloads use one cache.
    return Sj(reinterpret_cast<const char*>(utf8Literal));
}

std::string Cp932Upper(std::string_view cp932)
{
    const Tables& tables = GetTables();
    std::string out;
    out.reserve(cp932.size());
    ForEachCode(cp932, [&](uint16_t code, std::string_view bytes) {
        uint16_t upper = tables.Upper[code];
        // Bytes without an upper case are copied as they came, including unmapped codes and a lone
        // lead byte, so malformed text passes through unchanged.
        if (upper == 0) {
            out.append(bytes);
        } else if (upper < 0x100) {
            out.push_back(static_cast<char>(upper));
        } else {
            out.push_back(static_cast<char>(upper >> 8));
            out.push_back(static_cast<char>(upper & 0xFF));
        }
    });
    return out;
}

size_t Cp932Find(std::string_view haystack, std::string_view needle, size_t from)
{
    if (needle.empty())
        return from <= haystack.size() ? from : std::string_view::npos;
    // Walks from 0 even when `from` is larger, since character boundaries can only be found from
    // the start. A `from` inside a character moves on to the next boundary.
    for (size_t pos = 0; pos < haystack.size(); pos += Cp932CharLength(haystack, pos)) {
        if (pos < from)
            continue;
        // Later positions leave even fewer bytes, so the search can stop here.
        if (haystack.size() - pos < needle.size())
            break;
        if (std::memcmp(haystack.data() + pos, needle.data(), needle.size()) == 0) {
            // A match must also end on a character boundary of the haystack.
            size_t end = pos + needle.size();
            // Walks the characters under the match. The needle 0x83 equals the first byte of 0x83
            // 0x5C, but q jumps from 0 to 2, past end = 1, and the match is refused.
            size_t q = pos;
            while (q < end)
                q += Cp932CharLength(haystack, q);
            if (q == end)
                return pos;
        }
    }
    return std::string_view::npos;
}

std::string Cp932SortKey(std::string_view cp932)
{
    std::u16string text = DecodeToUtf16(cp932);
    // Full case folding makes at most three units out of one, so this holds the worst case; the
    // extra one leaves space for a terminator.
    std::u16string folded(text.size() * 3 + 1, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t n =
        u_strFoldCase(reinterpret_cast<UChar*>(folded.data()), static_cast<int32_t>(folded.size()),
                      reinterpret_cast<const UChar*>(text.data()),
                      static_cast<int32_t>(text.size()), U_FOLD_CASE_DEFAULT, &status);
    // The unfolded text still gives a usable key, though one that tells upper from lower case.
    if (U_FAILURE(status))
        folded = text;
    else
        folded.resize(static_cast<size_t>(n));

    UCollator* collator = ThreadCollator();
    const auto* units = reinterpret_cast<const UChar*>(folded.data());
    auto length = static_cast<int32_t>(folded.size());
    // Sized for typical keys so ICU is asked only once.
    std::string key(static_cast<size_t>(length) * 6 + 32, '\0');
    int32_t size = ucol_getSortKey(collator, units, length, reinterpret_cast<uint8_t*>(key.data()),
                                   static_cast<int32_t>(key.size()));
    // ICU returns the size it needs even when the buffer is too small, and the key is then
    // incomplete; the second call has exactly that size.
    if (size > static_cast<int32_t>(key.size())) {
        key.assign(static_cast<size_t>(size), '\0');
        size =
            ucol_getSortKey(collator, units, length, reinterpret_cast<uint8_t*>(key.data()), size);
    }
    // ICU puts no other 0 byte in its key, so this one also ends the collation part: the tie-break
    // bytes count only when two collation keys are equal.
    key.resize(static_cast<size_t>(size)); // ends with ICU's terminating 0 byte
    // Tie-break: the folded code units, big-endian, so only case-equal texts share a key.
    for (char16_t c : folded) {
        // "ABC" and "abc" both fold to "abc" and end in 00 61 00 62 00 63. High byte first makes
        // comparing bytes agree with comparing units.
        key.push_back(static_cast<char>(c >> 8));
        key.push_back(static_cast<char>(c & 0xFF));
    }
    // The buffer was sized for the worst case; a library keeps one key per line.
    key.shrink_to_fit();
    return key;
}

int Cp932CompareLines(std::string_view a, std::string_view b)
{
    // std::string compares its chars as unsigned bytes, as the keys need. Both keys are built anew
    // on each call, so keep the keys when sorting many lines.
    int c = Cp932SortKey(a).compare(Cp932SortKey(b));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool Cp932SameText(std::string_view a, std::string_view b)
{
    // Identical bytes settle it without building two upper-case copies.
    return a == b || Cp932Upper(a) == Cp932Upper(b);
}

std::string_view TrimBlanks(std::string_view text)
{
    size_t first = 0;
    size_t last = text.size();
    // The cast matters: where char is signed, lead bytes and katakana are negative and would be
    // trimmed as blanks.
    while (first < last && static_cast<unsigned char>(text[first]) <= 32)
        ++first;
    // Stops at `first`, so a text of nothing but blanks gives an empty view. The result points
    // into the caller's text and lives no longer than that.
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= 32)
        --last;
    return text.substr(first, last - first);
}

bool Cp932ReadsCleanly(std::string_view cp932)
{
    const Tables& tables = GetTables();
    bool clean = true;
    ForEachCode(cp932, [&](uint16_t code, std::string_view) {
        // A lone lead byte is unmapped in the tables, so a text cut in half fails here along with
        // unassigned codes. An empty text reads cleanly.
        clean = clean && (code < 0x80 || tables.Mapped[code]);
    });
    return clean;
}

bool Cp932EndsInLeadByte(std::string_view cp932)
{
    size_t last = 0;
    // The last byte alone cannot decide, because a trail byte may also lie in the lead range. 0x81
    // 0x81 is one whole character: last = 0, and last + 1 is not the size 2. In 0x41 0x81 the walk
    // ends with last = 1, and the answer is true.
    for (size_t pos = 0; pos < cp932.size(); pos += Cp932CharLength(cp932, pos))
        last = pos;
    return !cp932.empty() && last + 1 == cp932.size() &&
           IsLeadByte(static_cast<unsigned char>(cp932[last]));
}

namespace
{

constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";

// Valid UTF-8 with at least one character beyond ASCII.
bool IsNonAsciiUtf8(std::string_view bytes)
{
    const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
    int32_t length = static_cast<int32_t>(bytes.size());
    bool nonAscii = false;
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(s, i, length, c);
        // One malformed sequence is enough to rule UTF-8 out.
        if (c < 0)
            return false;
        nonAscii = nonAscii || c >= 0x80;
    }
    return nonAscii;
}

} // namespace

bool LooksLikeUtf8(std::string_view bytes)
{
    // The mark decides alone, even when the rest is plain ASCII.
    if (bytes.substr(0, Utf8Bom.size()) == Utf8Bom)
        return true;
    // Bytes valid in both encodings count as CP932: 0xC3 0xA9 is é in UTF-8 but also two
    // half-width katakana, so the answer is false. Pure ASCII is the same either way and needs no
    // conversion.
    return IsNonAsciiUtf8(bytes) && !Cp932ReadsCleanly(bytes);
}

bool Utf8TextToCp932(std::string_view utf8, std::string& cp932, std::string& reason)
{
    if (utf8.substr(0, Utf8Bom.size()) == Utf8Bom)
        utf8.remove_prefix(Utf8Bom.size());
    cp932.clear();
    int line = 1;
    // Goes line by line only so that `reason` can give the line number. With <= the empty piece
    // after a final newline is visited too: "a\n" gives "a" and then "", and no second newline is
    // added.
    for (size_t pos = 0; pos <= utf8.size();) {
        size_t end = std::min(utf8.find('\n', pos), utf8.size());
        std::string piece, bad;
        // On failure cp932 keeps the lines converted so far, so use it only after true.
        if (!TryUtf8ToCp932(utf8.substr(pos, end - pos), piece, &bad)) {
            UChar32 c = 0xFFFD;
            int32_t i = 0;
            U8_NEXT(reinterpret_cast<const uint8_t*>(bad.data()), i,
                    static_cast<int32_t>(bad.size()), c);
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c < 0 ? 0xFFFD : c));
            reason = std::to_string(line) + Sj("行目の「") + code +
                     Sj("」はShift-JISで表せない文字です");
            return false;
        }
        cp932 += piece;
        // The newline is put back only where the input had one; a carriage return before it stays
        // part of the piece.
        if (end < utf8.size())
            cp932 += '\n';
        pos = end + 1;
        ++line;
    }
    return true;
}
