// The settings file under arbitrary bytes: the start, the condition-set operations and the
// plain key writes must never crash, a read-only store must leave the file as it was, and what
// a writable store leaves on the disk must read back as the store sees it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "conditions/ConditionStore.h"
#include "platform/ConvertError.h"
#include "platform/Cp932.h"
#include "platform/FileIo.h"
#include "platform/TIniFile.h"

namespace
{

struct Store : TConditionStore {
    using TConditionStore::LoadStartConditions;
    using TConditionStore::TConditionStore;
};

// A folder of our own on tmpfs when there is one, as every write is fsynced.
const std::string& SettingsPath()
{
    static const std::string path = [] {
        std::string base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
        std::string dir = base + "/tsr_fuzz_ini_XXXXXX";
        if (!::mkdtemp(dir.data()))
            std::abort();
        return dir + "/Tsryn.ini";
    }();
    return path;
}

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

std::string FileBytes(const std::string& path)
{
    std::string bytes;
    ReadWholeFile(path, bytes);
    return bytes;
}

// Every key and value of the sections the store touches, as one reader sees them. Trailing
// CRs of a value are left out: a file whose unterminated last line ends in CR keeps that CR in
// the value until a line is written after it, when it becomes part of the line end (known).
std::vector<std::string> View(const TIniFile& ini)
{
    std::vector<std::string> view;
    for (const char* section : {"size", "rates", "cond", "FileLib0"}) {
        for (const std::string& key : ini.ReadSection(section)) {
            std::string value = ini.ReadString(section, key, "\x01");
            while (!value.empty() && value.back() == '\r')
                value.pop_back();
            view.push_back(std::string(section) + "|" + key + "|" + value);
        }
    }
    return view;
}

void RunStore(Store& store)
{
    try {
        store.LoadStartConditions();
        std::vector<std::string> names = store.ConditionSetNames();
        if (names.size() > 8)
            names.resize(8);
        for (const std::string& name : names)
            store.LoadConditionSet(name);
        if (!names.empty())
            store.DeleteConditionSet(names.back());
        store.SaveConditionSet(Sj("標準"));
        store.AddRate("3.500");
        store.SaveRates();
    } catch (const EConvertError&) {
    } catch (const EWriteError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = SettingsPath();
    const std::string input(reinterpret_cast<const char*>(data), size);
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f)
            return 0;
        std::fwrite(input.data(), 1, input.size(), f);
        std::fclose(f);
    }

    {
        Store readOnly(path, true);
        RunStore(readOnly);
        Require(FileBytes(path) == input);
    }

    {
        Store store(path);
        RunStore(store);
        // The disk holds what the store holds, and the current set reads back whole.
        const TIniFile disk(path, true);
        Require(View(disk) == View(store.Settings()));
        Store again(path, true);
        // (A set out of range stays in the file as written, and is named when read.)
        if (IsValidConditionSetName(store.ConditionName()))
            Require(again.LoadConditionSet(store.ConditionName()) ||
                    !again.LastLoadProblem().empty());
    }

    try {
        TIniFile ini(path);
        const std::vector<std::string> before = View(ini);
        ini.WriteString("fuzz", "key", "value");
        ini.WriteInteger("fuzz", "number", -12);
        Require(ini.ReadString("fuzz", "key", "") == "value");
        Require(ini.ReadInteger("fuzz", "number", 0) == -12);
        ini.DeleteKey("fuzz", "key");
        Require(!ini.ValueExists("fuzz", "key"));
        ini.EraseSection("fuzz");
        ini.Reload();
        // A section of its own, written and erased, leaves the other sections as they were
        // (unless the file already had a section of that name).
        std::string upper = input;
        for (char& c : upper)
            c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        if (upper.find("FUZZ") == std::string::npos)
            Require(View(ini) == before);
    } catch (const EConvertError&) {
    } catch (const EWriteError&) {
    }
    return 0;
}
