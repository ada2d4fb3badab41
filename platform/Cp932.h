#pragma once
// CP932 (Shift-JIS) text. The core keeps every text as CP932 bytes; these functions are the
// only place where it meets Unicode (ICU). Sj() turns a UTF-8 literal of the source into the
// CP932 bytes the core works with.
#include <string>
#include <string_view>

// Converts UTF-8 to CP932. Returns false (and leaves `out` unspecified) when the text holds a
// character CP932 cannot hold or is not valid UTF-8; `badChar` then receives that character
// in UTF-8 when given.
bool TryUtf8ToCp932(std::string_view utf8, std::string& out, std::string* badChar = nullptr);

// As TryUtf8ToCp932, but throws EConvertError with a Japanese message naming the character.
std::string Utf8ToCp932(std::string_view utf8);

// As Utf8ToCp932, but a character CP932 cannot hold becomes "?" (for paths in messages).
std::string Utf8ToCp932Lossy(std::string_view utf8);

// CP932 to UTF-8. Bytes that are not CP932 become U+FFFD; reading never fails.
std::string Cp932ToUtf8(std::string_view cp932);

// A UTF-8 literal of our own source as CP932; the literal must be representable.
const std::string& Sj(const char* utf8Literal);
const std::string& Sj(const char8_t* utf8Literal);

// True when every byte sequence of the text is a CP932 character (no lead byte without its
// trail byte, no code CP932 leaves unassigned).
bool Cp932ReadsCleanly(std::string_view cp932);

// True when the text's last character is a lead byte without its trail byte: a field cut
// there would swallow the comma after it when shown.
bool Cp932EndsInLeadByte(std::string_view cp932);

// A machine file saved as UTF-8: it starts with a UTF-8 byte-order mark, or it is valid UTF-8
// holding non-ASCII text and does not read cleanly as CP932.
bool LooksLikeUtf8(std::string_view bytes);

// Converts a UTF-8 file's text (a byte-order mark dropped) to CP932. False when a character
// CP932 cannot hold is in it; `reason` (CP932) then names it and its line.
bool Utf8TextToCp932(std::string_view utf8, std::string& cp932, std::string& reason);

// Upper-casing by the Japanese locale's rules, one character at a time: a character whose
// upper case CP932 cannot hold (or that has none) stays as it is.
std::string Cp932Upper(std::string_view cp932);

// Equal ignoring letter case, as Cp932Upper sees it (the settings file's keys, the names).
bool Cp932SameText(std::string_view a, std::string_view b);

// Removes every byte with a code of 32 or below from both ends. No such byte is ever the second
// byte of a double-byte character, so the cut never splits one.
std::string_view TrimBlanks(std::string_view text);

// Number of bytes of the CP932 character starting at text[pos] (1 or 2; 1 at the end or for a
// lead byte without its trail byte).
size_t Cp932CharLength(std::string_view text, size_t pos);

// Whole-character substring search: the first byte offset >= from at which `needle` occurs
// in `haystack` starting on a character boundary, or npos. Never matches from the second byte
// of a double-byte character.
size_t Cp932Find(std::string_view haystack, std::string_view needle, size_t from = 0);

// The line collation key: Japanese collation at tertiary strength of the case-folded text,
// then the code points of the case-folded text as a tie-break. Two keys compare equal (as
// byte strings) exactly when the texts are equal ignoring letter case.
std::string Cp932SortKey(std::string_view cp932);

// Compares two CP932 texts by their sort keys: < 0, 0 or > 0.
int Cp932CompareLines(std::string_view a, std::string_view b);
