// The machine line: its fields, their ranges, the check and the reading.
#include "model/MachineLine.h"

#include <algorithm>

#include "platform/ConvertError.h"
#include "platform/NumberText.h"

namespace
{

// Field numbers in line order.
enum Field {
    // The values count from 0 in line order and serve as indexes into FieldLabels and
    // MachineFields, so a field added or moved here must move in the labels and the switches too.
    FName,
    FRatio,
    FDedama,
    FSidou,
    FBairitsu,
    FType,
    FTotunyu,
    FUwanose,
    FKakuhen,
    FZougen,
    FKeizokuMode,
    FKeizoku,
    FLimit,
    FOmake
};

// Picks the conversion InRange uses. StoreMachineField makes the same split in its own switch, so
// the two must agree: a field checked as a decimal but stored through StrToInt could pass the
// check with 1.5 and then fail to convert.
bool IsDecimalField(int field)
{
    return field == FRatio || field == FBairitsu || field == FTotunyu || field == FKeizoku;
}

// The editor's labels, for the loader's reasons.
const char* const FieldLabels[MachineFieldCount] = {
    "機種名",   "初当り確率", "基本出玉",   "始動口賞球", "出玉倍率",
    "機種ﾀｲﾌﾟ", "突入率",     "上乗せ回数", "確変時出玉", "確変中の増減",
    "継続抽選", "継続率",     "ﾘﾐｯﾀｰ",      "ｵﾏｹ時短回数"};

// False means a number outside its range; text that is no number leaves as EConvertError instead.
// The name must not be passed, as it would go to StrToInt.
bool InRange(int field, std::string_view text)
{
    if (IsDecimalField(field)) {
        double v = StrToFloat(text);
        switch (field) {
        case FRatio:
            return v > 1;
        case FBairitsu:
            return v >= 1;
        case FTotunyu:
            return v >= 0 && v <= 1;
        default:
            // The upper end is open here, unlike Totunyu: 1 is refused, 0.99 passes.
            return v >= 0 && v < 1; // Keizoku
        }
    }
    int32_t v = StrToInt(text);
    switch (field) {
    case FDedama:
        return v >= 1 && v <= 10000;
    case FSidou:
        return v >= 0 && v <= 7;
    case FType:
        return v >= 0 && v <= 4;
    case FUwanose:
        return v >= 0 && v <= 20;
    case FKakuhen:
        return v >= 0 && v <= 10000;
    case FZougen:
        return v >= -10000 && v <= 10000;
    case FKeizokuMode:
        return v >= 0 && v <= 2;
    case FLimit:
        return v >= 1;
    default:
        return v >= 0; // Omake
    }
}

} // namespace

// The fields are views into `line`, so its text must outlive them. `found` is set even on failure,
// for the rejection message: an empty line gives 1, 13 commas give 14. Searching by byte works in
// CP932, as a comma's value is never the second byte of a character.
bool SplitMachineFields(std::string_view line, MachineFields& fields, int& found)
{
    found = static_cast<int>(std::count(line.begin(), line.end(), ',')) + 1;
    if (found != MachineFieldCount)
        return false;
    size_t start = 0;
    for (int k = 0; k < MachineFieldCount - 1; ++k) {
        size_t comma = line.find(',', start);
        fields[k] = line.substr(start, comma - start);
        start = comma + 1;
    }
    // No comma follows the last field, so it takes the rest of the line outside the loop.
    fields[MachineFieldCount - 1] = line.substr(start);
    return true;
}

// Stops at the first bad field in line order, so an unconvertible number throws only if the fields
// before it are in range. The name has no range and is left out.
int FirstFieldOutOfRange(const MachineFields& fields)
{
    for (int field = FRatio; field < MachineFieldCount; ++field)
        if (!InRange(field, fields[field]))
            return field;
    return -1;
}

std::string RejectionReason(const LineCheckResult& result)
{
    switch (result.Verdict) {
    case LineVerdict::FieldCount:
        return Sj("項目が14個ではありません（") + std::to_string(result.FieldsFound) + Sj("個）");
    case LineVerdict::BrokenCharacter:
        return Sj(FieldLabels[result.Field]) + Sj("の最後の文字が2バイト文字の1バイト目だけです");
    case LineVerdict::EmptyName:
        return Sj("機種名がありません");
    case LineVerdict::NameTaken:
        return Sj("同じ機種名がすでにあります");
    case LineVerdict::OutOfRange:
        return Sj(FieldLabels[result.Field]) + Sj("の値が範囲外です");
    default:
        return {};
    }
}

// Converts without checking ranges; a field number not listed falls to Omake.
void StoreMachineField(MachineRecord& m, int field, std::string_view text)
{
    switch (field) {
    case FName:
        m.Name = std::string(text);
        break;
    case FRatio:
        m.Ratio = StrToFloat(text);
        break;
    case FDedama:
        m.Dedama = StrToInt(text);
        break;
    case FSidou:
        m.Sidou = StrToInt(text);
        break;
    case FBairitsu:
        m.Bairitsu = StrToFloat(text);
        break;
    case FType:
        m.Type = StrToInt(text);
        break;
    case FTotunyu:
        m.Totunyu = StrToFloat(text);
        break;
    case FUwanose:
        m.Uwanose = StrToInt(text);
        break;
    case FKakuhen:
        m.Kakuhen = StrToInt(text);
        break;
    case FZougen:
        m.Zougen = StrToInt(text);
        break;
    case FKeizokuMode:
        m.KeizokuMode = StrToInt(text);
        break;
    case FKeizoku:
        m.Keizoku = StrToFloat(text);
        break;
    case FLimit:
        m.Limit = StrToInt(text);
        break;
    default:
        m.Omake = StrToInt(text);
        break;
    }
}

// Nothing is stored before the check accepts the line, so a refused line leaves `machine` as it
// was. `reason` is written only on failure.
bool ReadMachineLine(std::string_view line, MachineRecord& machine, std::string& reason)
{
    LineCheckResult check;
    try {
        // There is no library here to look names up in, so the callback answers 0 for every name.
        check = CheckLineFields(line, 1, [](std::string_view) { return 0; });
    } catch (const EConvertError& e) {
        reason = e.Message;
        return false;
    }
    if (!check.Accepted()) {
        reason = RejectionReason(check);
        return false;
    }
    MachineFields fields;
    int found = 0;
    SplitMachineFields(line, fields, found);
    for (int field = 0; field < MachineFieldCount; ++field)
        StoreMachineField(machine, field, fields[field]);
    return true;
}
