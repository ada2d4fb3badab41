#pragma once
// The machine-spec editor's computations, kept apart from its window: the entry-rate aid
// (a distribution of jackpot outcomes into the chance that a jackpot leads into a streak),
// the share display of the aid's rows, and the rules a typed name and a stored line must meet
// so that the library file can hold the machine and read it back unchanged.
#include <array>
#include <string>
#include <string_view>

inline constexpr int AidRows = 6;

// The share display of the aid's six rows, as the window shows it after a recount.
struct ShareCount {
    int Total = 0;                            // sum of the six shares
    std::array<std::string, AidRows> Display; // "share/total", or "-" for a share of 0
};
ShareCount CountShares(const std::array<int, AidRows>& shares);

// The entry rate of a distribution. Row 1 holds until the next hit and always leads into a
// streak; rows 2..6 are time-short outcomes of spinTexts[i - 2] spins that lead into one only
// when a first hit at 1 in N comes within them. Each row weighs share / total; a total of 0
// gives 0 (and reads only N). Otherwise every spin count is read, whatever its share.
//
// ratioText is N. A text that is not a decimal number throws EConvertError; so does an N
// below 1 (no first-hit chance, and the power would have a negative base) and a negative spin
// count (the chance would leave 0..1 and could overflow), since neither describes a machine.
double ComputeEntryRate(std::string_view ratioText, const std::array<int, AidRows>& shares,
                        const std::array<std::string_view, AidRows - 1>& spinTexts);

// Why a machine name (CP932) typed in the editor cannot be stored, as a CP932 message, or
// empty when it can. An empty name is left to the line check (the store's failure message).
// Refused: a comma (it would split the field), a control character (a line end would split
// the line), a blank at the start (the loader trims lines, so the name would change), and a
// byte that is no whole CP932 character (half a double-byte one would swallow a comma).
std::string MachineNameProblem(std::string_view name);

// The longest machine line the loader reads back as one line: its pieces hold at most
// TPFile::LinePieceBytes bytes with the CR LF, so a longer line would come back as fragments.
inline constexpr size_t MaxMachineLineBytes = 197;
inline bool LineFitsFile(std::string_view line)
{
    return line.size() <= MaxMachineLineBytes;
}
