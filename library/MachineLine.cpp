// The operations on single machine lines of the library: writing the current machine as a line,
// reading a line into it, and the check a line passes before it may enter a library file.
#include "library/TPFile.h"
#include "model/MachineLine.h"
#include "platform/NumberText.h"

namespace
{

// The fields ParseMachineLine treats apart.
constexpr int TypeField = 5;
constexpr int OmakeField = 13;

} // namespace

std::string TPFile::FormatMachineLine() const
{
    const MachineRecord& m = FCurrentMachine;
    std::string line = m.Name;
    auto whole = [&line](int32_t v) { line += ',' + std::to_string(v); };
    auto decimal = [&line](const char* pattern, double v) {
        line += ',';
        line += FormatFloat(pattern, v);
    };
    decimal("0.0", m.Ratio);
    whole(m.Dedama);
    whole(m.Sidou);
    decimal("0.000", m.Bairitsu);
    whole(m.Type);
    decimal("0.000", m.Totunyu);
    whole(m.Uwanose);
    whole(m.Kakuhen);
    whole(m.Zougen);
    whole(m.KeizokuMode);
    decimal("0.000", m.Keizoku);
    whole(m.Limit);
    whole(m.Omake);
    return line;
}

void TPFile::ParseMachineLine(std::string_view line)
{
    MachineRecord& m = FCurrentMachine;
    // Stores the text closed by comma number field + 1 (texts closed by commas after the 13th
    // are thrown away); a bad number ends the reading there, with the fields before it stored.
    auto store = [&](int field, std::string_view text) {
        StoreMachineField(m, field, text);
        if (field == TypeField)
            SetKakutei((m.Type == 2 || m.Type == 3) ? 0 : 1);
    };
    size_t start = 0;
    int field = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] != ',')
            continue;
        if (field < OmakeField)
            store(field++, line.substr(start, i - start));
        start = i + 1;
    }
    StoreMachineField(m, OmakeField, line.substr(start));
}

std::string TPFile::LineName(std::string_view line)
{
    return std::string(line.substr(0, line.find(',')));
}

int TPFile::FindNameInFile(std::string_view name) const
{
    if (FCurrentFile < 0 || FCurrentFile >= FFileCount)
        return 0;
    int last = FFileLines[FCurrentFile].LastIndexOfName(name);
    if (last < 0)
        return 0;
    return last == FCurrentRecord ? 1 : 2;
}

bool TPFile::CheckMachineLine(std::string_view line, int checkMode) const
{
    return CheckLineFields(line, checkMode,
                           [this](std::string_view name) { return FindNameInFile(name); })
        .Accepted();
}
