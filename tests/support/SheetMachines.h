#pragma once
// Sheet files of sound machines for the tests, and the names a list of sheets holds.
#include <string>
#include <vector>

#include "sheets/Sheet.h"

// A sheet file of sound machines with these names (UTF-8).
inline std::string SheetFileOf(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += "[[machine]]\nname = \"" + name +
                "\"\n[machine.states.normal]\nodds = 319.7\ntable = \"heso\"\n"
                "[[machine.tables.heso]]\nshare = 100\nballs = 1500\nto = \"normal\"\n\n";
    return text;
}

inline std::vector<std::string> Names(const std::vector<Sheet>& machines)
{
    std::vector<std::string> names;
    for (const Sheet& sheet : machines)
        names.push_back(sheet.Name);
    return names;
}
