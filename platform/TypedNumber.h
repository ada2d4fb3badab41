#pragma once
// What a player types into a number field, read one way everywhere in the program (editors,
// condition sets, the calculators' boxes, the journal). The texts are UTF-8, as the windows
// and the terminal hand them over. Beside the plain forms StrToInt and StrToFloat read, a typed
// number may carry
//  - the full-width digits, signs, decimal point and comma of a Japanese input method
//    ("９９．４", "－３", "１００００"), and U+2212 as a minus sign;
//  - blanks around it, the ideographic space included;
//  - thousands separators in its whole part, in groups of three ("10,000", "１，２３４．５");
//    misplaced ones ("1,5", "10,00") are refused rather than read as some other number;
//  - for odds, the form a maker's sheet prints: "1/319.7" (blanks around "/" allowed).
// Whatever a plain form gave before, it still gives.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The typed text made plain: full-width forms mapped to ASCII, blanks around it trimmed and the
// thousands separators of its leading number taken out; nullopt when those separators are
// misplaced. The rest of the text is kept, so a caller's own grammar still decides.
std::optional<std::string> PlainTypedNumber(std::string_view utf8);

bool TryReadTypedInt(std::string_view utf8, int32_t& value);
bool TryReadTypedFloat(std::string_view utf8, double& value);
// A probability's denominator: a decimal number, or "1/" followed by one.
bool TryReadTypedOdds(std::string_view utf8, double& value);

// As above; a text that is no number throws EConvertError with the program's messages
// ("'%s' は数値ではありません", "'%s' は浮動小数点数ではありません") quoting the text as typed.
int32_t ReadTypedInt(std::string_view utf8);
double ReadTypedFloat(std::string_view utf8);
double ReadTypedOdds(std::string_view utf8);

// The leading number of a typed text ("２５回" gives 25), as LeadingInt and LeadingFloat read
// the plain text; 0 when it has none.
int32_t TypedLeadingInt(std::string_view utf8);
double TypedLeadingFloat(std::string_view utf8);
