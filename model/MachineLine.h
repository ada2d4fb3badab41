#pragma once
// The machine line: fourteen fields split at commas, in MachineRecord's order; the range each
// field must keep; the check a line passes before it is taken (shared by the library's line
// operations, its loader and its paste, which differ only in how they look a name up); and
// reading a line that passed it into a record. Texts are CP932.
#include <array>
#include <string>
#include <string_view>

#include "model/MachineRecord.h"
#include "platform/Cp932.h"

inline constexpr int MachineFieldCount = 14;

enum class LineVerdict { Accepted, FieldCount, BrokenCharacter, EmptyName, NameTaken, OutOfRange };

struct LineCheckResult {
    LineVerdict Verdict = LineVerdict::Accepted;
    int Field = -1;      // OutOfRange: the field (1..13) whose value failed; BrokenCharacter:
                         // the field (0..13) that ends in half a character
    int FieldsFound = 0; // FieldCount: how many fields the line has
    bool Accepted() const { return Verdict == LineVerdict::Accepted; }
};

using MachineFields = std::array<std::string_view, MachineFieldCount>;

// Splits a line at its commas; false (and `found` set) unless it has exactly fourteen fields.
bool SplitMachineFields(std::string_view line, MachineFields& fields, int& found);

// Converts and range-checks fields 1..13 in order: the first field out of its range, or -1.
// A field that does not convert throws EConvertError.
int FirstFieldOutOfRange(const MachineFields& fields);

// The user's reason for a rejection (CP932).
std::string RejectionReason(const LineCheckResult& result);

// The whole check. `nameNote(name)` answers as FindNameInFile does (0 absent, 1 the current
// record's own name, 2 another line's). Lines of other than fourteen fields are rejected
// before any field is converted, then a field that ends in a lead byte without its trail byte
// (shown, it would swallow the comma after it); an empty name before any number is read.
template <class NameNote>
LineCheckResult CheckLineFields(std::string_view line, int checkMode, NameNote&& nameNote)
{
    LineCheckResult result;
    MachineFields fields;
    if (!SplitMachineFields(line, fields, result.FieldsFound)) {
        result.Verdict = LineVerdict::FieldCount;
        return result;
    }
    for (int k = 0; k < MachineFieldCount; ++k) {
        if (Cp932EndsInLeadByte(fields[k])) {
            result.Verdict = LineVerdict::BrokenCharacter;
            result.Field = k;
            return result;
        }
    }
    if (fields[0].empty()) {
        result.Verdict = LineVerdict::EmptyName;
        return result;
    }
    int note = nameNote(fields[0]);
    if ((checkMode == 0 && note != 0) || (checkMode != 0 && note == 2)) {
        result.Verdict = LineVerdict::NameTaken;
        return result;
    }
    result.Field = FirstFieldOutOfRange(fields);
    if (result.Field >= 0)
        result.Verdict = LineVerdict::OutOfRange;
    return result;
}

// Stores the text of field 0..13 in the record; a number that does not convert throws
// EConvertError.
void StoreMachineField(MachineRecord& machine, int field, std::string_view text);

// A line on its own, outside any library file (a copy kept elsewhere): the whole check but the
// name's, then every field read into `machine`. False, with the reason (CP932), for a line a
// library file would refuse.
bool ReadMachineLine(std::string_view line, MachineRecord& machine, std::string& reason);
