#pragma once
// The settings file service: an INI file of CP932 text. Sections and keys are matched without
// letter case (ASCII and full CP932 upper-casing); values are kept byte for byte. Every write
// reaches the disk at once and atomically (a temporary file beside it, then a rename), keeping
// every other line of the file as it was. A write that fails throws EWriteError
// "%s に書き込めません".
//
// A read-only instance never touches the disk after loading: writes change the in-memory copy
// only (the CLI uses this, so it never writes the user's settings). The path is the operating
// system's (UTF-8).
#include <string>
#include <string_view>
#include <vector>

class TIniFile
{
public:
    explicit TIniFile(std::string path, bool readOnly = false);

    const std::string& Path() const { return FPath; }
    bool ReadOnly() const { return FReadOnly; }

    // Re-reads the file from the disk (a missing file reads as empty).
    void Reload();

    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view fallback) const;
    // A value that is not a whole number reads as the default.
    int32_t ReadInteger(std::string_view section, std::string_view key, int32_t fallback) const;
    bool ValueExists(std::string_view section, std::string_view key) const;

    // Replaces the value in place, or appends the key at the end of its section, creating the
    // section at the end of the file.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, int32_t value);

    // The keys of a section in file order (each key once, as first written in the file).
    std::vector<std::string> ReadSection(std::string_view section) const;
    void DeleteKey(std::string_view section, std::string_view key);
    void EraseSection(std::string_view section);

    // Several writes as one file write (the close writes many keys). Nested calls are counted;
    // the file is written when the outermost batch ends.
    void BeginBatch();
    void EndBatch();
    // The end of the outermost batch for a save that writes this file together with others
    // (TPFile::SaveAllFiles, so that a kill leaves all of them old or all new): BatchText is
    // what the file would be written with; the caller writes it, then ends the batch with
    // EndBatchWritten(true), or with false to go back to what the disk holds.
    std::string BatchText() const;
    void EndBatchWritten(bool written);

private:
    struct Line {
        std::string Text;    // the line without its terminator, byte for byte
        std::string Section; // for a section header: its name; otherwise empty
        std::string Key;     // for a key line: the key (trimmed); otherwise empty
        bool IsSection = false;
        bool IsKey = false;
    };
    static Line ParseLine(std::string text);
    // Index range [first, end) of the lines after the header of `section`; false if absent.
    bool FindSection(std::string_view section, size_t& first, size_t& end) const;
    long FindKey(std::string_view section, std::string_view key) const;
    std::string ValueOf(const Line& line) const;
    void Flush();

    std::string FPath;
    bool FReadOnly;
    std::vector<Line> FLines;
    std::string FEol = "\r\n";
    bool FFinalEol = true;
    int FBatch = 0;
    bool FDirty = false;
};
