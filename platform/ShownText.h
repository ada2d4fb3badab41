#pragma once
// Text read from a file, made fit to stand in a message. A name in a sheet, a note in an
// imported file or a line of a machine file can hold anything: an escape sequence that clears
// the terminal, a line break that forges a line of the report, a megabyte on one line. Every
// message that quotes such text passes it, or the whole message, through ShownText.
#include <cstddef>
#include <string>
#include <string_view>

enum class TextCode { Utf8, Cp932 };

// Characters of a shown text before it is cut.
inline constexpr size_t ShownTextChars = 200;

// The text with every control character written as an escape ("\n", "\r", "\t", "\x1b"; in
// UTF-8 also the C1 controls, the line and paragraph separators and the direction overrides,
// as "\u009b", and a byte that starts no character, as "\xff"), cut after `most` characters
// with the cut said ("…（ほか1234文字）", in the text's own code). A backslash stays as it is.
std::string ShownText(std::string_view text, TextCode code, size_t most = ShownTextChars);
