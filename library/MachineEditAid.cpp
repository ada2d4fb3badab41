#include "library/MachineEditAid.h"

#include <cmath>

#include "library/TPFile.h"
#include "platform/ConvertError.h"
#include "platform/Cp932.h"
#include "platform/NumberText.h"

static_assert(MaxMachineLineBytes + 2 == TPFile::LinePieceBytes);

namespace
{

// A decimal text that must be at least `least`; below it, the text is no number the aid can
// use, and says so as the conversion of a decimal field does.
double ReadAtLeast(std::string_view text, double least)
{
    double value = StrToFloat(text);
    if (value < least)
        throw EConvertError(
            Format(Sj("'%s' は浮動小数点数ではありません").c_str(), std::string(text).c_str()));
    return value;
}

} // namespace

ShareCount CountShares(const std::array<int, AidRows>& shares)
{
    ShareCount count;
    for (int share : shares)
        count.Total += share;
    for (int i = 0; i < AidRows; ++i)
        count.Display[i] = shares[i] != 0 ? Format("%i/%i", shares[i], count.Total) : "-";
    return count;
}

double ComputeEntryRate(std::string_view ratioText, const std::array<int, AidRows>& shares,
                        const std::array<std::string_view, AidRows - 1>& spinTexts)
{
    double n = ReadAtLeast(ratioText, 1);
    int total = 0;
    for (int share : shares)
        total += share;
    if (total == 0)
        return 0;
    // Row 1 always leads into a streak.
    double rate = static_cast<double>(shares[0]) / total * 1;
    for (int i = 1; i < AidRows; ++i) {
        double spins = ReadAtLeast(spinTexts[i - 1], 0);
        double w = static_cast<double>(shares[i]) / total;
        double p = 1 - std::pow((n - 1) / n, spins);
        rate += w * p;
    }
    return rate;
}

std::string MachineNameProblem(std::string_view name)
{
    if (name.empty())
        return {};
    if (static_cast<unsigned char>(name[0]) == ' ')
        return Sj("機種名の先頭に空白は使えません。");
    // Half a double-byte character would take the comma after it when shown.
    if (!Cp932ReadsCleanly(name))
        return Sj("機種名に欠けた2バイト文字があります。");
    for (size_t i = 0; i < name.size(); i += Cp932CharLength(name, i)) {
        auto c = static_cast<unsigned char>(name[i]);
        if (c == ',')
            return Sj("機種名にｶﾝﾏ（,）は使えません。");
        if (c < 0x20 || c == 0x7f)
            return Sj("機種名に制御文字は使えません。");
    }
    return {};
}
