#pragma once
// Helpers of the library tests: a scratch folder per test, machine lines built from a valid
// one, and a TPFile whose settings file lives in the scratch folder.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "library/TPFile.h"
#include "platform/Cp932.h"
#include "tests/support/ScratchDir.h"

#include <unistd.h>

namespace fs = std::filesystem;

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// The fields of a machine that passes every check.
inline std::array<std::string, 14> ValidFields(const std::string& name = "A")
{
    return {name, "359.0", "2300", "6", "1.940", "3", "0.500",
            "1",  "2300",  "0",    "1", "0.500", "5", "0"};
}

inline std::string JoinFields(const std::vector<std::string>& fields)
{
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i)
        line += (i ? "," : "") + fields[i];
    return line;
}

// A valid line named `name` (CP932), with field `field` replaced by `value` when given.
inline std::string MachineLine(const std::string& name, int field = -1,
                               const std::string& value = "")
{
    auto fields = ValidFields(name);
    if (field >= 0)
        fields[field] = value;
    return JoinFields({fields.begin(), fields.end()});
}

// A TPFile with its settings file in a scratch folder.
class LibraryTest : public testing::Test
{
protected:
    LibraryTest() : Lib(std::make_unique<TPFile>(Dir.File("Tsryn.ini"))) {}

    // Writes `bytes` to a file of the scratch folder and loads it; the file's path.
    std::string Load(const std::string& name, const std::string& bytes)
    {
        std::string path = Dir.File(name);
        WriteBytes(path, bytes);
        EXPECT_TRUE(Lib->LoadLibraryFile(path, OpenMode::Read));
        return path;
    }

    // Loads a file with one valid line per name; the file's path.
    std::string LoadNames(const std::string& name, const std::vector<std::string>& names)
    {
        std::string bytes;
        for (const std::string& machine : names)
            bytes += MachineLine(machine) + "\r\n";
        return Load(name, bytes);
    }

    // Changes the current machine as the machine editor does: a copy edited, then handed back.
    template <class Edit> void EditCurrent(Edit edit)
    {
        MachineRecord machine = Lib->CurrentMachine();
        edit(machine);
        Lib->SetCurrentMachine(machine);
    }

    std::vector<std::string> Lines(int file) const { return Lib->Lines(file).Lines(); }

    // Names of a file's lines, in order.
    std::vector<std::string> Names(int file) const
    {
        std::vector<std::string> names;
        for (const std::string& line : Lib->Lines(file))
            names.push_back(TPFile::LineName(line));
        return names;
    }

    TScratchDir Dir{"tsr-library-"};
    std::unique_ptr<TPFile> Lib;
};
