// Machine lines under arbitrary bytes: the line check and the parse, the paste and the load of
// a file must never crash, and what they leave must be a sound library file: sorted, one line
// per key, names unique, every line an accepted machine line. The load is also compared with
// adding its pieces one by one.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

#include "library/TPFile.h"
#include "platform/ConvertError.h"
#include "platform/Cp932.h"

namespace
{

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

// A folder of our own on tmpfs when there is one.
const std::string& ScratchDir()
{
    static const std::string dir = [] {
        std::string base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
        std::string path = base + "/tsr_fuzz_line_XXXXXX";
        if (!::mkdtemp(path.data()))
            std::abort();
        return path;
    }();
    return dir;
}

TPFile& Library()
{
    static TPFile lib(ScratchDir() + "/Tsryn.ini", true);
    return lib;
}

void ClearLibrary(TPFile& lib)
{
    while (lib.FileCount() > 0)
        lib.RemoveFile();
    lib.SelectFile(-1);
}

// The invariants of a library file.
void CheckFile(const TPFile& lib, int file)
{
    const TLineList& lines = lib.Lines(file);
    for (int i = 0; i < lines.Count(); ++i) {
        Require(lines.Key(i) == Cp932SortKey(lines[i]));
        if (i > 0)
            Require(lines.Key(i - 1) < lines.Key(i));
        Require(lines.LastIndexOfName(TPFile::LineName(lines[i])) == i);
        int commas = 0;
        for (char c : lines[i])
            commas += c == ',';
        Require(commas == 13);
    }
}

void FuzzCheckAndParse(std::string_view line, int mode)
{
    TPFile& lib = Library();
    ClearLibrary(lib);
    Require(lib.AddLibraryFile("check"));
    // The current machine, line 0, against which an edit's name is checked.
    lib.PasteMachines("A,359.0,2300,6,1.940,3,0.500,1,2300,0,1,0.500,5,0");
    bool accepted = false;
    try {
        accepted = lib.CheckMachineLine(line, mode);
    } catch (const EConvertError&) {
    }
    if (accepted) {
        // Every field of an accepted line converted, so reading it cannot fail.
        lib.ParseMachineLine(line);
        const MachineRecord& m = lib.CurrentMachine();
        Require(m.Ratio > 1 && m.Dedama >= 1 && m.Dedama <= 10000 && m.Sidou >= 0 && m.Sidou <= 7 &&
                m.Bairitsu >= 1 && m.Type >= 0 && m.Type <= 4 && m.Totunyu >= 0 && m.Totunyu <= 1 &&
                m.Uwanose >= 0 && m.Uwanose <= 20 && m.Kakuhen >= 0 && m.Kakuhen <= 10000 &&
                m.Zougen >= -10000 && m.Zougen <= 10000 && m.KeizokuMode >= 0 &&
                m.KeizokuMode <= 2 && m.Keizoku >= 0 && m.Keizoku < 1 && m.Limit >= 1 &&
                m.Omake >= 0);
        Require(m.Name == TPFile::LineName(line));
        Require(lib.Conditions().Kakutei == ((m.Type == 2 || m.Type == 3) ? 0 : 1));
    } else {
        try {
            lib.ParseMachineLine(line);
        } catch (const EConvertError&) {
        }
    }
}

void FuzzPaste(std::string_view text)
{
    TPFile& lib = Library();
    ClearLibrary(lib);
    Require(lib.AddLibraryFile("paste"));
    try {
        lib.PasteMachines(text);
    } catch (const EConvertError&) {
    }
    CheckFile(lib, 0);
    Require(lib.CurrentRecord() >= -1 && lib.CurrentRecord() < lib.Lines(0).Count());
    if (lib.CurrentRecord() >= 0)
        Require(lib.SelectMachine(0, lib.CurrentRecord()));
}

// The length of the piece at `pos`: up to a LF, a CR not followed by LF, or the piece limit.
size_t PieceLength(std::string_view bytes, size_t pos, bool& endsLine)
{
    size_t limit = std::min(bytes.size() - pos, TPFile::LinePieceBytes);
    for (size_t i = 0; i < limit; ++i) {
        char c = bytes[pos + i];
        if (c == '\n' ||
            (c == '\r' && (pos + i + 1 >= bytes.size() || bytes[pos + i + 1] != '\n'))) {
            endsLine = true;
            return i + 1;
        }
    }
    endsLine = false;
    return limit;
}

void FuzzLoad(std::string_view bytes)
{
    TPFile& lib = Library();
    ClearLibrary(lib);
    std::string path = ScratchDir() + "/machines.csv";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    if (!lib.LoadLibraryFile(path, OpenMode::Read)) {
        // Only a UTF-8 text is refused; it must then be one.
        Require(lib.LastLoadFailure() == LoadFailure::Utf8 && LooksLikeUtf8(bytes));
        Require(lib.FileCount() == 0);
        return;
    }
    CheckFile(lib, 0);
    Require(lib.CurrentRecord() == lib.Lines(0).Count() - 1);
    int lineCount = 1;
    for (size_t pos = 0; pos < bytes.size();) {
        bool endsLine = false;
        pos += PieceLength(bytes, pos, endsLine);
        lineCount += endsLine;
    }
    int previous = 0;
    for (const SkippedLine& s : lib.LastSkippedLines()) {
        Require(s.LineNumber >= previous && s.LineNumber <= lineCount && !s.Reason.empty());
        previous = s.LineNumber;
    }

    // The same pieces added one by one.
    Require(lib.AddLibraryFile("reference"));
    for (size_t pos = 0; pos < bytes.size();) {
        bool endsLine = false;
        size_t length = PieceLength(bytes, pos, endsLine);
        std::string_view line = TrimBlanks(bytes.substr(pos, length));
        pos += length;
        Require(line.size() < TPFile::LinePieceBytes + 1);
        // A paste of one line: the add's check against the lines taken before it.
        try {
            lib.PasteMachines(line);
        } catch (const EConvertError&) {
        }
    }
    Require(lib.Lines(0) == lib.Lines(1));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 4) {
    case 0:
        FuzzCheckAndParse(input, 0);
        break;
    case 1:
        FuzzCheckAndParse(input, 1);
        break;
    case 2:
        FuzzPaste(input);
        break;
    default:
        FuzzLoad(input);
        break;
    }
    return 0;
}
